// The sample screens' dispatch by item name.
#include "game/screens/SampleScreens.h"

#include <string>

#include "framework/gui/GUIItem.h"
#include "framework/gui/ScreenManager.h"
#include "game/screens/ScreenSteps.h"

namespace gd {

namespace {

// The pressed item's name when the screen takes selections now, else nullptr.
const std::string* settledItemName(const GUIItemsManager& screen, const GUIItem* item) {
    // One test for all the callers: a null result means the press must be ignored, whether the
    // screen is still moving or no item came with it.
    if (screen.meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return nullptr;
    // Points at the name held by the item's object, not at a copy, so use it at once and do not
    // store it.
    return &item->gameObject().name();
}

// The alpha and settings screens: "MenuItem2" leads to the sample pause screen, "MenuItem1" home.
void toPauseOrHome(GUIItemsManager& screen, const GUIItem* item) {
    const std::string* name = settledItemName(screen, item);
    if (!name) return;
    // Names must match exactly; any other item falls through without effect.
    if (*name == "MenuItem2")
        ScreenSteps::requestScreen(screen, ScreenNames::kSamplePause);
    else if (*name == "MenuItem1")
        ScreenSteps::requestScreen(screen, ScreenNames::kSampleHome);
}

} // namespace

void HomeScrenGUIItemsManager::describe(engine::Describe<HomeScrenGUIItemsManager>& d) { d.inherit<GUIItemsManager>(); }

void HomeScrenGUIItemsManager::OnSelectedEvent(GUIItem* item) {
    const std::string* name = settledItemName(*this, item);
    if (!name) return;
    if (*name == "MenuItem1" || *name == "MenuItem2") {
        ScreenSteps::requestScreen(*this, ScreenNames::kSampleSettings);
    } else if (*name == "MenuItem3") {
        // Closes the manager instead of requesting a screen, and does nothing when the reference
        // is empty.
        if (ScreenManager* screens = _screenManager.get()) screens->closeScreenManager();
    }
}

void MyAlphaBg::describe(engine::Describe<MyAlphaBg>& d) { d.inherit<GUIItemsManager>(); }

// Shares its mapping with SettingScreenGUIHandler, so a change in the helper alters both screens.
void MyAlphaBg::OnSelectedEvent(GUIItem* item) { toPauseOrHome(*this, item); }

void MyCreditsScreen::describe(engine::Describe<MyCreditsScreen>& d) { d.inherit<GUIItemsManager>(); }

void PauseScreenGUIItemsManager::describe(engine::Describe<PauseScreenGUIItemsManager>& d) {
    d.inherit<GUIItemsManager>();
}

void PauseScreenGUIItemsManager::OnSelectedEvent(GUIItem* item) {
    // The name serves only as a yes or no here: it is never compared, so every item of a settled
    // screen leads to the same place.
    if (settledItemName(*this, item)) ScreenSteps::requestScreen(*this, ScreenNames::kSampleSettings);
}

void SettingScreenGUIHandler::describe(engine::Describe<SettingScreenGUIHandler>& d) { d.inherit<GUIItemsManager>(); }

void SettingScreenGUIHandler::OnSelectedEvent(GUIItem* item) { toPauseOrHome(*this, item); }

void TilaScreenGUIItemsManager::describe(engine::Describe<TilaScreenGUIItemsManager>& d) {
    d.inherit<GUIItemsManager>();
}

void TilaScreenGUIItemsManager::OnSelectedEvent(GUIItem* item) {
    const std::string* name = settledItemName(*this, item);
    // Unlike the other sample screens, this one also ignores presses while it has no screen
    // manager.
    if (!name || !_screenManager) return;
    if (*name == "PauseButton") ScreenSteps::requestScreen(*this, ScreenNames::kSampleHome);
}

} // namespace gd
