// ScreenManager: screen instances by template name under "Canvas", replacement and closing.
#include "framework/gui/ScreenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

// Swaps screens through a loop between two methods. LoadScreen() stores the requested name and,
// while a screen is shown, raises that screen's exit notification instead of creating anything;
// onExitCompleteCallBack() then drops the old screen and calls LoadScreen() again with the stored
// name, which now finds no screen and creates the new one. Closing sets mbShouldRemove first, so
// that the same notification takes the manager down instead.
void ScreenManager::describe(engine::Describe<ScreenManager>& d) {
    d.field("_GUIItmManagerArr", &ScreenManager::_GUIItmManagerArr)
        .field("mcurGUIItemsManager", &ScreenManager::mcurGUIItemsManager)
        .field("mStrNextScreenToLoad", &ScreenManager::mStrNextScreenToLoad)
        .field("mbShouldRemove", &ScreenManager::mbShouldRemove)
        .method("LoadScreen", &ScreenManager::LoadScreen)
        .method("closeScreenManager", &ScreenManager::closeScreenManager)
        .method("onEnterCompleteCallBack", &ScreenManager::onEnterCompleteCallBack)
        .method("onExitCompleteCallBack", &ScreenManager::onExitCompleteCallBack);
}

// Only the first entry is tried: when it is empty, later templates are not used in its place.
void ScreenManager::start() {
    if (!_GUIItmManagerArr.empty()) {
        const engine::Template& first = _GUIItmManagerArr.front();
        if (first)
            LoadScreen(first.name());
        else
            engine::Log::warning("ScreenManager '" + gameObject().name() +
                                 "': the first screen template is empty; no screen shown");
    }
    engine::Application::setTargetFrameRate(60);
}

void ScreenManager::LoadScreen(const std::string& strName) {
    // Stored before anything else because onExitCompleteCallBack() reads the name back from here
    // when it resumes a replacement.
    mStrNextScreenToLoad = strName;
    const engine::Template* found = nullptr;
    // The search comes before the current screen is touched, so an unknown name can't leave the
    // player without a screen. Among templates of the same name the first wins.
    for (const engine::Template& t : _GUIItmManagerArr)
        if (t && t.name() == strName) {
            found = &t;
            break;
        }
    if (!found) {
        engine::Log::warning("ScreenManager '" + gameObject().name() + "': no screen template named '" + strName +
                             "'; the current screen stays");
        return;
    }
    if (GUIItemsManager* current = mcurGUIItemsManager.get()) {
        // Replacing: the current screen's exit notification removes it and comes back here.
        if (current->onExitCompleteCallBack) {
            // Raised through a copy, since the call leads to the destruction of the object that
            // holds the original function.
            GUIItemsManager::actionComplete raise = current->onExitCompleteCallBack;
            raise();
        } else {
            onExitCompleteCallBack();
        }
        return;
    }
    // Copied: instantiating may run code that changes the template list.
    const engine::Template screen = *found;
    engine::GameObject* canvas = engine::GameObject::find("Canvas");
    if (!canvas)
        engine::Log::warning("ScreenManager '" + gameObject().name() + "': no scene object named 'Canvas'; screen '" +
                             strName + "' is created at the scene root");
    engine::GameObject* instance = engine::instantiate(screen, canvas ? &canvas->transform() : nullptr);
    if (!instance) return;
    GUIItemsManager* manager = instance->getComponent<GUIItemsManager>();
    if (!manager) {
        engine::Log::error("ScreenManager '" + gameObject().name() + "': screen template '" + strName +
                           "' has no GUIItemsManager on its root; it cannot be shown");
        // The instance was never stored in mcurGUIItemsManager, so nothing else here would remove
        // it.
        engine::destroy(instance);
        return;
    }
    mcurGUIItemsManager = manager;
    // The callbacks hold a reference that turns empty rather than a bare pointer, so a
    // notification that comes after this manager is gone does nothing.
    engine::Ref<ScreenManager> self(this);
    manager->onEnterCompleteCallBack = [self] {
        if (ScreenManager* s = self.get()) s->onEnterCompleteCallBack();
    };
    manager->onExitCompleteCallBack = [self] {
        if (ScreenManager* s = self.get()) s->onExitCompleteCallBack();
    };
    manager->_screenManager = this;
}

void ScreenManager::onExitCompleteCallBack() {
    GUIItemsManager* current = mcurGUIItemsManager.get();
    if (mbShouldRemove) {
        // The listener is told while the screen and this manager still exist, and through a copy,
        // so it may replace or clear onScreenExitComplete while it runs.
        if (onScreenExitComplete) {
            actionComplete raise = onScreenExitComplete;
            raise();
        }
        if (current) engine::destroy(&current->gameObject());
        mcurGUIItemsManager.reset();
        engine::destroy(&gameObject());
        return;
    }
    if (current) {
        engine::destroy(&current->gameObject());
        // Must be cleared before LoadScreen(), which would otherwise see a current screen and
        // raise the exit again instead of creating the next one.
        mcurGUIItemsManager.reset();
    }
    LoadScreen(mStrNextScreenToLoad);
}

void ScreenManager::closeScreenManager() {
    // Set before the exit begins, since the notification that ends it looks at this flag to choose
    // between removal and the next screen.
    mbShouldRemove = true;
    if (GUIItemsManager* current = mcurGUIItemsManager.get()) {
        current->State(eGUI_ITEMS_MANAGER_STATE::Exiting);
        return;
    }
    // No screen to exit: the manager is removed at once rather than never.
    onExitCompleteCallBack();
}

} // namespace gd
