// The GUI framework's sample screens: small item managers that lead from one sample screen to
// another ("GUI_HomeScreen", "GUI_PauseScreen", "GUI_Settings") and a credits page that reacts
// to nothing. Every selection is taken only while the screen is settled. Main thread only.
#pragma once

#include "engine/core/Registry.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

// "MenuItem1" or "MenuItem2": "GUI_Settings"; "MenuItem3": closes the screen manager.
class HomeScrenGUIItemsManager : public GUIItemsManager {
public:
    static void describe(engine::Describe<HomeScrenGUIItemsManager>& d);
    void OnSelectedEvent(GUIItem* item) override;
};

// "MenuItem2": "GUI_PauseScreen"; "MenuItem1": "GUI_HomeScreen".
class MyAlphaBg : public GUIItemsManager {
public:
    static void describe(engine::Describe<MyAlphaBg>& d);
    void OnSelectedEvent(GUIItem* item) override;
};

// Reacts to no selection.
class MyCreditsScreen : public GUIItemsManager {
public:
    static void describe(engine::Describe<MyCreditsScreen>& d);
};

// Any selection: "GUI_Settings". Ignores the back key.
class PauseScreenGUIItemsManager : public GUIItemsManager {
public:
    static void describe(engine::Describe<PauseScreenGUIItemsManager>& d);
    void OnSelectedEvent(GUIItem* item) override;
    void update() override {}
};

// "MenuItem2": "GUI_PauseScreen"; "MenuItem1": "GUI_HomeScreen". Ignores the back key.
class SettingScreenGUIHandler : public GUIItemsManager {
public:
    static void describe(engine::Describe<SettingScreenGUIHandler>& d);
    void OnSelectedEvent(GUIItem* item) override;
    void update() override {}
};

// A sample in-game screen: "PauseButton" leads to "GUI_HomeScreen".
class TilaScreenGUIItemsManager : public GUIItemsManager {
public:
    static void describe(engine::Describe<TilaScreenGUIItemsManager>& d);
    void OnSelectedEvent(GUIItem* item) override;
};

} // namespace gd
