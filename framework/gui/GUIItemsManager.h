// GUIItemsManager: the base of every screen's item manager. It runs the screen's items through
// their entry animations, reports when the screen has settled, dispatches presses and the back
// key to the concrete screen, and runs the exit animations when the screen manager is closed.
// Main thread only.
//
// ---- How a screen template is laid out (content/templates/<ScreenName>.json) ----
//   {
//     "comment": "...",
//     "position": [0, 0, 0],                 root at the canvas origin, scale 1: item world
//                                            positions (normalised screen units) = local ones
//     "components": [ { "type": "MyHomeScreenManager", ...its fields... } ],
//                                            one GUIItemsManager-derived component on the root
//     "children": [                          every direct child is an item, in child order;
//       { "name": "PlayButton",              the manager dispatches by this name
//         "position": [0.5, 0.3, 0], "scale": [0.22, 0.12, 1],   centre and size (fractions of
//                                            the screen, designed for 4:3)
//         "components": [
//           { "type": "Image", "texture": "btn_play" },
//           { "type": "GUIItemButton", "_guiItemsManager": ".",
//             "_texNormalState": "btn_play", "_texDisabledState": "btn_play_disabled" },
//           { "type": "Button", "pressedTexture": "btn_play_pressed",
//             "onClick": [ { "object": ".", "method": "OnSelectedEvent", "passItem": true } ] },
//           { "type": "MenuItemEntryAnim", "_EndPos": [0.5, 0.3, 0],
//             "_StartScale": [0.11, 0.06], "_EndScale": [0.22, 0.12],
//             "_InitialStartDelay": 0.08, "_duration": 0.3,
//             "_actionType": "EaseElastic", "_easeType": "EaseOut" } ] },
//       { "name": "Title", "position": [0.5, 0.8, 0],
//         "components": [
//           { "type": "Text", "text": "GOBBLEDORF", "fontSize": 48, "material": "menu_text" },
//           { "type": "GUIItemText", "_guiItemsManager": "." },
//           { "type": "MenuItemEntryAnim", "_EndPos": [0.5, 0.8, 0], "_InitialStartDelay": 0,
//             "_duration": 0.3, "_actionType": "EaseCubic", "_easeType": "EaseOut" } ] }
//     ]
//   }
// Rules:
//   - The screen settles when every item whose entry animation (MenuItemEntryAnim or
//     MenuItemAnim) was started has reported its end; a child without one shows as it is laid
//     out and does not hold the screen back, and a screen with no animated item settles as soon
//     as it starts.
//   - The animations set the item's scale: _StartScale/_EndScale are the item's size (its
//     layout "scale" x, y), not factors; leaving them at (1, 1) makes it full-screen.
//   - A text item's colour is its material's: give texts a material (content/materials) and
//     expect every text sharing it to fade together.
//   - Direct click handlers of a concrete screen (e.g. "playBtn") are bound the same way with
//     { "object": ".", "method": "playBtn" }; they are not gated by the screen's state.
//   - Lively defaults that settle in about 0.5 s: entry delays 0 .. 0.2 s stepping ~0.04 s per
//     item, "_duration" 0.25 .. 0.3, "_actionType" "EaseCubic" (easeType "EaseOut") or
//     "EaseElastic" (easeType "EaseOut") for buttons; "EaseExponential" logs a line per item.
//     Colour fades take a fixed number of frames (50 × duration), e.g. 15 frames at 0.3 s.
//
// ---- Lifecycle ----
//   Enter (Init starts every entry) -> Settled (the report of the last entry started, or at once
//   when no item has an entry animation; OnEntryAnimationComplete, then onEnterCompleteCallBack) -> Exiting (State set
//   by ScreenManager::closeScreenManager; exits start) -> ExitComplete (OnExitAnimationComplete, then
//   onExitCompleteCallBack). Entry and exit reports share one count (numberOfActiveItems). An ordinary screen change
//   destroys the screen in whatever state it is in, without exit.
// A derived screen overrides the four virtual operations, registers its own type with
// d.inherit<GUIItemsManager>(), and calls Init() when it starts (the base start() does exactly
// that; a derived start() calls GUIItemsManager::start() or Init() itself). Its update() runs
// the back-key check; a derived update() that replaces it ignores the back key unless it calls
// checkUserButtonInput() itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace gd {

class GUIItem;
class ScreenManager;

enum class eGUI_ITEMS_MANAGER_STATE : std::int32_t { Enter = 0, Settled = 1, Exiting = 2, ExitComplete = 3 };

class GUIItemsManager : public engine::Component {
public:
    using actionComplete = std::function<void()>;

    static void describe(engine::Describe<GUIItemsManager>& d);

    // Raised once the screen has settled; set by the screen manager.
    actionComplete onEnterCompleteCallBack;
    // Raised when the screen's exit is complete; set by the screen manager (which also raises
    // it itself to replace the screen).
    actionComplete onExitCompleteCallBack;
    // The screen manager that created this screen; screens call LoadScreen on it. Does not own.
    engine::Ref<ScreenManager> _screenManager;
    eGUI_ITEMS_MANAGER_STATE meState = eGUI_ITEMS_MANAGER_STATE::Enter;
    // The root's direct children, in child order (inactive ones included), collected by Init.
    std::vector<engine::Ref<engine::GameObject>> _menuItems;
    // Entry reports received less exit reports received.
    std::int32_t numberOfActiveItems = 0;
    // When set by a derived screen, the back key is ignored.
    bool mbItemManagerInteractionDisabled = false;

    // The State property: reading returns meState; writing stores the value and applies it.
    eGUI_ITEMS_MANAGER_STATE State() const { return meState; }
    void State(eGUI_ITEMS_MANAGER_STATE value);

    // Collects the items and starts their entry animations (state Enter).
    void Init();
    // Whether `item` has an entry animation (MenuItemEntryAnim or MenuItemAnim) to report with.
    static bool HasEntryAnimation(const engine::GameObject& item);

    // Completion call-backs handed to the menu item animations, each with the item's object.
    // An entry report settles the screen only while it is entering, an exit report completes it
    // only while it is exiting, so late or extra reports never notify twice.
    void OnEnterCallBack(engine::GameObject* item);
    void OnExitComplete(engine::GameObject* item);

    // The per-frame back-key check: OnBackButton when the back key went down this frame, the
    // screen is Settled and interaction is not disabled.
    void checkUserButtonInput();

    // Overridden by concrete screens; the base does nothing.
    virtual void OnEntryAnimationComplete() {}
    virtual void OnExitAnimationComplete() {}
    // Receives exactly the item the canvas reported as pressed (may be nullptr for a press on
    // an object without a GUI item).
    virtual void OnSelectedEvent(GUIItem* item) { (void)item; }
    virtual void OnBackButton() {}

    void start() override { Init(); }
    void update() override { checkUserButtonInput(); }

protected:
    // Applies meState: Enter starts every entry animation, Exiting every exit animation.
    void UpdateState();

private:
    void startEntry();
    void settle();
    void startExit();
    void completeExit();
    std::int32_t miExpectedEntryReports = 0; // entry animations started by the last Enter
    std::int32_t miPendingExitReports = 0;   // exit animations started and not yet reported
};

} // namespace gd
