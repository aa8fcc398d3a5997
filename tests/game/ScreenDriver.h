// Scaffolding of the screen and built-in player tests: the real game scene loaded headless at a
// known screen size on the shared test context (every system of the program, null renderer,
// silent audio), stepped at 60 frames per second, with helpers that press a screen's buttons
// through injected pointer input at their centre, press the back key, wait for a screen to
// settle, and read the current screen and game state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITypes.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/ScreenManager.h"
#include "game/GameTypes.h"
#include "game/screens/ExternalBrowser.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"
#include "tests/support/TestContext.h"

namespace screentest {

using engine::GameObject;
using engine::Vector2;

inline constexpr float kDt = 1.0f / 60.0f;

// A fresh engine per test with the game scene's systems; the scene is loaded by loadGame().
class ScreensTest : public ::testing::Test {
protected:
    explicit ScreensTest(int width = 1280, int height = 720)
        : ctx({.step = kDt,
               .width = width,
               .height = height,
               .host = true,
               .render = gdtest::RenderChoice::Null,
               .input = true,
               .ui = true,
               .physics = true,
               .audio = gdtest::AudioChoice::Silent,
               .registerTypes = gd::registerAllTypes,
               .content = true,
               .settings = {{"privacyPolicyUrl", "https://example.org/privacy-policy/"}},
               .seed = 5,
               .scenes = {"Launch", "Gobbledorf"},
               .reset = [] { gd::ExternalBrowser::setOpener({}); }}),
          e(ctx.engine()) {
        gd::ExternalBrowser::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }

    // Loads the game scene and waits for the home screen to settle.
    void loadGame() {
        // The context's engine now: `e` is the first one, which a restart() has replaced.
        ASSERT_EQ("", ctx.engine().loadSceneNow("Gobbledorf"));
        ASSERT_TRUE(settle()) << "the home screen settles";
        ASSERT_EQ("MyMainPage(Clone)", screenName());
    }

    gd::StatusOfGame* status() const { return gd::StatusOfGame::instance.get(); }
    gd::_gameStates state() const { return status() ? status()->currentState() : gd::NOT_STARTED; }
    gd::ScreenManager* screens() const { return status() ? status()->_screenManager.get() : nullptr; }
    gd::GUIItemsManager* screen() const {
        gd::ScreenManager* s = screens();
        return s ? s->mcurGUIItemsManager.get() : nullptr;
    }
    std::string screenName() const { return screen() ? screen()->gameObject().name() : std::string("(none)"); }
    template <class T>
    T* screenAs() const {
        return screen() ? dynamic_cast<T*>(screen()) : nullptr;
    }
    bool settled() const { return screen() && screen()->meState == gd::eGUI_ITEMS_MANAGER_STATE::Settled; }

    // Steps until the current screen has settled; false after `maxFrames` frames.
    bool settle(int maxFrames = 90) {
        return ctx.stepUntil([this] { return settled(); }, maxFrames);
    }
    // Shows a screen directly (as a screen would request it) and waits for it to settle.
    void show(const std::string& name) {
        ASSERT_NE(nullptr, screens());
        screens()->LoadScreen(name);
        ctx.step(1);
        ASSERT_EQ(name + "(Clone)", screenName());
        ASSERT_TRUE(settle()) << name << " settles";
    }

    // The button object: a child of the current screen, else one on the canvas (the HUD's
    // pause button lives there).
    GameObject* button(const std::string& name) const {
        if (gd::GUIItemsManager* s = screen())
            if (engine::Transform* t = s->transform().find(name)) return &t->gameObject();
        return GameObject::find("Canvas/" + name);
    }
    // Where a press lands on the button: the centre of its picture on the screen.
    Vector2 centreOf(const std::string& name) const {
        GameObject* b = button(name);
        EXPECT_NE(nullptr, b) << "no button " << name;
        if (!b) return {-1, -1};
        auto* image = b->getComponent<engine::Image>();
        EXPECT_NE(nullptr, image) << name << " has no picture";
        if (!image) return {-1, -1};
        return image->screenRect(engine::Screen::width(), engine::Screen::height()).center();
    }
    // A press and release on the button, one frame each, then one more frame.
    void press(const std::string& name) {
        const Vector2 at = centreOf(name);
        ctx.press(at);
        ctx.release(at);
        ctx.step(1);
    }
    void backKey() {
        engine::Input::injectKey(engine::KeyCode::Escape, true);
        ctx.step(1);
        engine::Input::injectKey(engine::KeyCode::Escape, false);
        ctx.step(1);
    }

    std::shared_ptr<engine::Texture> shownTexture(const std::string& name) const {
        GameObject* b = button(name);
        auto* image = b ? b->getComponent<engine::Image>() : nullptr;
        return image ? image->texture : nullptr;
    }
    std::string shownTextureName(const std::string& name) const {
        auto t = shownTexture(name);
        return t ? t->name() : std::string("(none)");
    }
    std::string textOf(const std::string& name) const {
        GameObject* b = button(name);
        auto* text = b ? b->getComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("(no text)");
    }
    gdtest::TestContext ctx;
    engine::Engine& e;               // the first engine: after ctx.restart() the context's engine is ctx.engine()
    std::vector<std::string> opened; // addresses handed to the browser
};

inline const char* stateName(gd::_gameStates s) {
    switch (s) {
    case gd::NOT_STARTED: return "NOT_STARTED";
    case gd::RUNNING: return "RUNNING";
    case gd::PAUSED: return "PAUSED";
    case gd::RESTART: return "RESTART";
    case gd::GAMEOVER: return "GAMEOVER";
    }
    return "?";
}

} // namespace screentest
