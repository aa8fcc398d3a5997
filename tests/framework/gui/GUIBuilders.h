// The GUI framework tests' builders: items and screens on the test context with input and the
// canvas at a known screen size, stepped by 1/32 s, and a screen manager subclass that records
// what the item manager tells it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "framework/gui/GUIItem.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/GUITypes.h"
#include "framework/gui/MenuItemAnimations.h"
#include "framework/gui/Resizing.h"
#include "framework/gui/ScreenManager.h"
#include "tests/support/TestContext.h"

namespace guitest {

// An item manager that records its notifications as "entered", "exited", "selected <name>"
// and "back", each with the frame it came in ("entered@12").
class RecordingScreen : public gd::GUIItemsManager {
public:
    static void describe(engine::Describe<RecordingScreen>& d) { d.inherit<gd::GUIItemsManager>(); }
    static inline std::vector<std::string> log;
    static void note(const std::string& what) { log.push_back(gdtest::atFrame(what)); }
    // Run after the note, for tests that act from inside a notification.
    std::function<void()> whenEntered;

    void OnEntryAnimationComplete() override {
        note("entered");
        if (whenEntered) whenEntered();
    }
    void OnExitAnimationComplete() override { note("exited"); }
    void OnSelectedEvent(gd::GUIItem* item) override {
        note("selected " + (item ? item->gameObject().name() : std::string("null")));
    }
    void OnBackButton() override { note("back"); }
};

using gdtest::putTexture;

class GUIFixture : public ::testing::Test {
protected:
    // A 4:3 screen, so the aspect corrections are neutral unless a test changes the size.
    static constexpr int kWidth = 800, kHeight = 600;
    // An exact binary fraction: accumulated frame times hit whole seconds exactly.
    static constexpr float kDt = 1.0f / 32.0f;

    GUIFixture() { RecordingScreen::log.clear(); }

    // An item object with an Image, centred at `centre` with size `size` (screen fractions).
    engine::GameObject* imageItem(const std::string& name, engine::Transform* parent = nullptr,
                                  engine::Vector2 centre = {0.5f, 0.5f}, engine::Vector2 size = {0.2f, 0.1f}) {
        return ctx.image(name, centre, size, parent);
    }

    // A screen root under `parent` with a RecordingScreen (added inactive-free: its start calls
    // Init on the next frame) and `n` image items, each with a MenuItemAnim of delay 0 and
    // duration `duration` (linear).
    RecordingScreen* screenWithItems(int n, float duration = 0.25f) {
        engine::GameObject* root = e.createGameObject("Screen");
        for (int i = 0; i < n; ++i) {
            engine::GameObject* item = imageItem("Item" + std::to_string(i), &root->transform());
            auto* anim = item->addComponent<gd::MenuItemAnim>();
            anim->_InitialStartDelay = 0;
            anim->_InitialExitDelay = 0;
            anim->_duration = duration;
            anim->_StartPos = anim->_EndPos = item->transform().position();
            anim->_StartScale = anim->_EndScale = {0.2f, 0.1f};
        }
        return root->addComponent<RecordingScreen>();
    }

    // The names of the log entries without their frame stamps.
    static std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const std::string& s : RecordingScreen::log) out.push_back(s.substr(0, s.find('@')));
        return out;
    }

    gdtest::TestContext ctx{
        {.step = kDt, .width = kWidth, .height = kHeight, .input = true, .ui = true, .registerTypes = [] {
             gd::registerGUITypes();
             engine::Registry::add<RecordingScreen>("RecordingScreen");
         }}};
    engine::Engine& e = ctx.engine();
};

} // namespace guitest
