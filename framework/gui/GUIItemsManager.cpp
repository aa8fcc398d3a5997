// GUIItemsManager: item collection, the entry/settle/exit counting and the back key.
#include "framework/gui/GUIItemsManager.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "framework/gui/GUIItem.h"
#include "framework/gui/MenuItemAnimations.h"
#include "framework/gui/ScreenManager.h"

namespace gd {

void GUIItemsManager::describe(engine::Describe<GUIItemsManager>& d) {
    d.field("_screenManager", &GUIItemsManager::_screenManager)
        .field("meState", &GUIItemsManager::meState)
        .field("_menuItems", &GUIItemsManager::_menuItems)
        .field("numberOfActiveItems", &GUIItemsManager::numberOfActiveItems)
        .field("mbItemManagerInteractionDisabled", &GUIItemsManager::mbItemManagerInteractionDisabled)
        .method("Init", &GUIItemsManager::Init)
        .method("checkUserButtonInput", &GUIItemsManager::checkUserButtonInput)
        .method("OnEntryAnimationComplete", &GUIItemsManager::OnEntryAnimationComplete)
        .method("OnExitAnimationComplete", &GUIItemsManager::OnExitAnimationComplete)
        .method("OnSelectedEvent", &GUIItemsManager::OnSelectedEvent)
        .method("OnBackButton", &GUIItemsManager::OnBackButton);
}

void GUIItemsManager::State(eGUI_ITEMS_MANAGER_STATE value) {
    meState = value;
    UpdateState();
}

void GUIItemsManager::Init() {
    numberOfActiveItems = 0;
    miExpectedEntryReports = 0;
    miPendingExitReports = 0;
    _menuItems.clear();
    for (engine::Transform* child : transform().children()) _menuItems.emplace_back(&child->gameObject());
    State(eGUI_ITEMS_MANAGER_STATE::Enter);
}

void GUIItemsManager::UpdateState() {
    switch (meState) {
    case eGUI_ITEMS_MANAGER_STATE::Enter: startEntry(); break;
    case eGUI_ITEMS_MANAGER_STATE::Exiting: startExit(); break;
    case eGUI_ITEMS_MANAGER_STATE::Settled:
    case eGUI_ITEMS_MANAGER_STATE::ExitComplete: break;
    }
}

void GUIItemsManager::startEntry() {
    auto onEnter = [self = engine::Ref<GUIItemsManager>(this)](engine::GameObject* item) {
        if (GUIItemsManager* m = self.get()) m->OnEnterCallBack(item);
    };
    // A copy: an animation that ends at once may lead to handlers that change the list.
    const std::vector<engine::Ref<engine::GameObject>> items = _menuItems;
    // Only the items whose entry is started report, so only they are waited for; counted
    // before any is started, since an entry that ends at once reports inside the loop.
    miExpectedEntryReports = 0;
    for (const auto& ref : items)
        if (const engine::GameObject* item = ref.get(); item && HasEntryAnimation(*item)) ++miExpectedEntryReports;
    // Nothing to wait for: the screen is settled now.
    if (miExpectedEntryReports == 0) {
        settle();
        return;
    }
    for (const auto& ref : items) {
        engine::GameObject* item = ref.get();
        if (!item) continue;
        if (auto* entry = item->getComponent<MenuItemEntryAnim>())
            entry->beginAnimationWithCallBack(onEnter);
        else if (auto* anim = item->getComponent<MenuItemAnim>())
            anim->beginAnimationWithCallBack(onEnter);
        if (meState != eGUI_ITEMS_MANAGER_STATE::Enter) return; // settled (or changed) meanwhile
    }
}

bool GUIItemsManager::HasEntryAnimation(const engine::GameObject& item) {
    return item.getComponent<MenuItemEntryAnim>() || item.getComponent<MenuItemAnim>();
}

void GUIItemsManager::startExit() {
    auto onExit = [self = engine::Ref<GUIItemsManager>(this)](engine::GameObject* item) {
        if (GUIItemsManager* m = self.get()) m->OnExitComplete(item);
    };
    const std::vector<engine::Ref<engine::GameObject>> items = _menuItems;
    // Counted before any is started: an exit that ends at once reports inside the loop.
    miPendingExitReports = 0;
    for (const auto& ref : items)
        if (engine::GameObject* item = ref.get())
            if (item->getComponent<MenuItemExitAnim>() || item->getComponent<MenuItemAnim>()) ++miPendingExitReports;
    const bool anyExit = miPendingExitReports > 0;
    for (const auto& ref : items) {
        engine::GameObject* item = ref.get();
        if (!item) continue;
        // An entry still running on its own component would report into the exit's count.
        if (auto* entry = item->getComponent<MenuItemEntryAnim>()) entry->stopAllActions();
        if (auto* exitAnim = item->getComponent<MenuItemExitAnim>())
            exitAnim->beginAnimationWithCallBack(onExit);
        else if (auto* anim = item->getComponent<MenuItemAnim>())
            anim->beginReverseAnimationWithCallBack(onExit);
        if (meState != eGUI_ITEMS_MANAGER_STATE::Exiting) return; // completed (or changed) meanwhile
    }
    // No item has an exit animation: nothing will ever report, so the exit is complete now.
    if (!anyExit) completeExit();
}

void GUIItemsManager::OnEnterCallBack(engine::GameObject*) {
    ++numberOfActiveItems;
    if (meState != eGUI_ITEMS_MANAGER_STATE::Enter) return;
    if (numberOfActiveItems >= miExpectedEntryReports) settle();
}

void GUIItemsManager::settle() {
    State(eGUI_ITEMS_MANAGER_STATE::Settled);
    OnEntryAnimationComplete();
    if (onEnterCompleteCallBack) {
        actionComplete raise = onEnterCompleteCallBack;
        raise();
    }
}

void GUIItemsManager::OnExitComplete(engine::GameObject*) {
    --numberOfActiveItems;
    --miPendingExitReports;
    if (meState != eGUI_ITEMS_MANAGER_STATE::Exiting) return;
    // The shared count falls to 0 once the exits have caught up with the entries received; an
    // item without an exit animation never reports, so every started exit ending also ends it.
    if (numberOfActiveItems <= 0 || miPendingExitReports <= 0) completeExit();
}

void GUIItemsManager::completeExit() {
    State(eGUI_ITEMS_MANAGER_STATE::ExitComplete);
    OnExitAnimationComplete();
    if (onExitCompleteCallBack) {
        actionComplete raise = onExitCompleteCallBack;
        raise();
    }
}

void GUIItemsManager::checkUserButtonInput() {
    if (engine::Input::backKeyDown() && meState == eGUI_ITEMS_MANAGER_STATE::Settled &&
        !mbItemManagerInteractionDisabled)
        OnBackButton();
}

} // namespace gd
