// Helpers for the power-up tests: the shared test context with physics, input and the canvas on a
// 1920 x 1080 screen, a camera at (0, 0, -10) looking along +z, a backdrop so every ray hits
// something, the session controller and score manager, birds, injected pointer paths, and the
// PowerUpsManager template wired to them as the game scene wires it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITypes.h"
#include "game/GameTypes.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/flick/FlickController.h"
#include "game/powerups/FlickOnPowerUp.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"
#include "tests/support/Fields.h"
#include "tests/support/TestContext.h"

namespace putest {

using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr float kDt = 0.02f;

class PowerUpTest : public ::testing::Test {
protected:
    PowerUpTest() {
        engine::GameObject* cam = eng.createGameObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        camera = cam->addComponent<engine::Camera>();
        engine::GameObject* backdrop = eng.createGameObject("Backdrop");
        backdrop->transform().setPosition({0, 0, 80});
        backdrop->transform().setLocalScale({400, 400, 1});
        backdrop->addComponent<engine::BoxCollider>();

        status = eng.createGameObject("StatusOfGame")->addComponent<gd::StatusOfGame>();
        score = eng.createGameObject("ScoreManager")->addComponent<gd::ScoreManager>();
        status->_scoreManager = engine::Ref<gd::ScoreManager>(score);
        // A launcher with no birds loaded and no eggs: the birds made here are out of its pool.
        launcher = eng.createGameObject("AIGenerationManager")->addComponent<gd::AIGenerationManager>();
        status->_aiGenerationManager = engine::Ref<gd::AIGenerationManager>(launcher);
        gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    }

    // A bird of the pool: tag "AI", a kinematic body, a flick sphere of diameter 1 and an
    // inner body.
    gd::AIManager* bird(const std::string& name, Vector3 at) {
        engine::GameObject* b = eng.createGameObject(name);
        b->setTag("AI");
        b->transform().setPosition(at);
        b->addComponent<engine::Rigidbody>()->setKinematic(true);
        b->addComponent<engine::SphereCollider>()->setRadius(0.5f);
        auto* ai = b->addComponent<gd::AIManager>();
        ai->_myGenerationManager = engine::Ref<gd::AIGenerationManager>(launcher);
        engine::GameObject* inner = eng.createGameObject("InnerBody");
        inner->setTag("AIInnerBody");
        inner->transform().setParent(&b->transform(), false);
        inner->addComponent<engine::SphereCollider>()->setRadius(0.2f);
        birds.push_back(ai);
        return ai;
    }

    // Screen pixels of a world point.
    Vector2 pixel(Vector3 world) const {
        Vector3 p = camera->worldToScreenPoint(world);
        return {p.x, p.y};
    }

    void step(int frames = 1) { ctx.step(frames); }
    void press(Vector2 at) {
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        step();
    }
    void moveTo(Vector2 at) {
        engine::Input::injectPointer(engine::PointerPhase::Move, at);
        step();
    }
    void release(Vector2 at) {
        engine::Input::injectPointer(engine::PointerPhase::Up, at);
        step();
    }
    // Press at `from`, move in steps of at most `stepPixels` to `to`, one frame each, release.
    void swipe(Vector2 from, Vector2 to, float stepPixels = 15.0f, bool up = true) {
        press(from);
        const float length = Vector2::distance(from, to);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / stepPixels)));
        for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / steps));
        if (up) release(to);
    }

    // The PowerUpsManager template as the game scene has it: named "PowerUpsManager", with
    // the normal flick input, the finger trail and the score manager wired in.
    engine::GameObject* powerUps() {
        normalFlick = eng.createGameObject("FlickController")->addComponent<gd::FlickController>();
        engine::GameObject* trailObj = eng.createGameObject("FingerTrail");
        trailRenderer = trailObj->addComponent<engine::TrailRenderer>();
        trail = trailObj->addComponent<gd::TrailTest>();
        trail->_myTrail = engine::Ref<engine::TrailRenderer>(trailRenderer);
        trail->_defaultTrail = engine::Assets::load<engine::Texture>("trail_default");
        trail->_powerUpTrail = engine::Assets::load<engine::Texture>("trail_powerup");
        engine::GameObject* root = engine::instantiate(engine::Layout::loadTemplate("PowerUpsManager"));
        root->setName("PowerUpsManager");
        superFlick = root->transform().find("SuperFlick")->gameObject().getComponent<gd::SuperFlickManager>();
        superFlick->_scoreManager = engine::Ref<gd::ScoreManager>(score);
        superFlick->_normalFlick = engine::Ref<gd::FlickController>(normalFlick);
        superFlick->_trailManager = engine::Ref<gd::TrailTest>(trail);
        superInput = superFlick->_powerUpFlick.get();
        superInput->_scoreManager = engine::Ref<gd::ScoreManager>(score);
        bar = superFlick->_circularBar.get();
        status->_superFlickManager = engine::Ref<gd::SuperFlickManager>(superFlick);
        score->_superFlickManager = engine::Ref<gd::SuperFlickManager>(superFlick);
        return root;
    }

    bool iconsShown() const {
        for (auto& icon : superFlick->_attemptsIcons)
            if (!icon || !icon->activeSelf()) return false;
        return !superFlick->_attemptsIcons.empty();
    }

    // Physics, input and the canvas on a 1920 x 1080 screen, the game's types and content.
    gdtest::TestContext ctx{{.step = kDt,
                             .width = kWidth,
                             .height = kHeight,
                             .input = true,
                             .ui = true,
                             .physics = true,
                             .registerTypes = gd::registerAllTypes,
                             .content = true}};
    engine::Engine& eng = ctx.engine();
    engine::Camera* camera = nullptr;
    gd::StatusOfGame* status = nullptr;
    gd::AIGenerationManager* launcher = nullptr;
    gd::ScoreManager* score = nullptr;
    std::vector<gd::AIManager*> birds;
    gd::FlickController* normalFlick = nullptr;
    engine::TrailRenderer* trailRenderer = nullptr;
    gd::TrailTest* trail = nullptr;
    gd::SuperFlickManager* superFlick = nullptr;
    gd::FlickOnPowerUp* superInput = nullptr;
    gd::CircularProgressBar* bar = nullptr;
};

} // namespace putest
