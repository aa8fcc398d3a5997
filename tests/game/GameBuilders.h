// The game tests' builders (session, birds, flick, autoplay): on the test context with physics,
// input and a tracked audio system, the session controllers wired as in the game scene, birds,
// eggs and pop-up templates.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITypes.h"
#include "game/GameTypes.h"
#include "game/birds/AIGenerationFrequency.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/birds/CrackedEggs.h"
#include "game/flick/FlickController.h"
#include "game/session/GameManager.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/ScoreTextureMovement.h"
#include "game/session/StatusOfGame.h"
#include "tests/support/TestContext.h"

namespace gdtest {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// 1/64 s: an exact binary fraction, so running-time thresholds fall on known frames.
inline constexpr float kDt = 1.0f / 64.0f;
inline constexpr int kScreenW = 800, kScreenH = 600;

// A screen-space pop-up or splash: an Image of the given opacity and optionally the pop-up
// motion.
inline nlohmann::json popUpLayout(const std::string& name, float alpha, bool moves, float speed = 0.3f,
                                  float scaleSpeed = 2.0f) {
    nlohmann::json o = {{"name", name},
                        {"scale", {0.2, 0.1, 1}},
                        {"components", {{{"type", "Image"}, {"color", {0.5, 0.5, 0.5, alpha}}}}}};
    if (moves)
        o["components"].push_back({{"type", "ScoreTextureMovement"}, {"_speed", speed}, {"_scaleSpeed", scaleSpeed}});
    return o;
}

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        camera = ctx.mainCamera({0, 0, -10});
        flickClip = engine::AudioClip::fromSamples("flick", std::vector<float>(200, 0.0f), 1, 1000);
        blackClip = engine::AudioClip::fromSamples("flick_black", std::vector<float>(200, 0.0f), 1, 1000);
    }

    // --- The controllers, created in the game scene's order and wired to each other ---
    void makeSession() {
        status = e.createGameObject("StatusOfGame")->addComponent<gd::StatusOfGame>();
        score = e.createGameObject("ScoreManager")->addComponent<gd::ScoreManager>();
        launcher = e.createGameObject("AIGenerationManager")->addComponent<gd::AIGenerationManager>();
        schedule = e.createGameObject("AIGenerationFrequency")->addComponent<gd::AIGenerationFrequency>();
        flick = e.createGameObject("FlickController")->addComponent<gd::FlickController>();
        status->_aiGenerationManager = launcher;
        status->_aiLevelManager = schedule;
        status->_scoreManager = score;
        schedule->_aiGenerationManager = launcher;
        schedule->_scoreManager = score;
        schedule->_aiGenerationLevels = {{"only", 0.5f, 0.5f, 1000.0f, false, 0.0f}};
        flick->_scoreManager = score;
        flick->_swipeDistance = 30.0f;
        flick->_onFlickBirdSound = flickClip;
        flick->_blackBirdSound = blackClip;
        auto pair = [this](const char* a, const char* b) { return std::vector<engine::Template>{popUp(a), popUp(b)}; };
        score->_normalScoreTexture = pair("Score100", "Score150");
        score->_doubleScoreTexture = pair("Score200", "Score250");
        score->_tripleScoreTexture = pair("Score300", "Score350");
        score->_fourScoreTexture = pair("Score400", "Score450");
        score->_doubleMultiPlier = popUp("MultiplierX2");
        score->_tripleMultiPlier = popUp("MultiplierX3");
        score->_fourMultiPlier = popUp("MultiplierX4");
    }
    engine::Template popUp(const std::string& name, float alpha = 1.0f, bool moves = true, float speed = 0.3f) {
        return engine::Layout::parseTemplate(popUpLayout(name, alpha, moves, speed), name);
    }

    // A bird as in the game's Bird template: a kinematic body with an outer sphere tagged "AI"
    // and an inner body tagged "AIInnerBody", an empty flapping animation and its AIManager.
    GameObject* bird(const std::string& name, Vector3 parking, gd::_aiType type = gd::NORMAL) {
        static const nlohmann::json layout = nlohmann::json::parse(R"({
          "name": "TestBird", "tag": "AI",
          "components": [
            { "type": "Rigidbody", "isKinematic": true },
            { "type": "SphereCollider", "radius": 0.95 },
            { "type": "Animation" },
            { "type": "AIManager", "_myAnimation": "." } ],
          "children": [ { "name": "InnerBody", "tag": "AIInnerBody",
                          "components": [ { "type": "SphereCollider", "radius": 0.45 } ] } ] })");
        if (!birdTemplate) birdTemplate = engine::Layout::parseTemplate(layout, "TestBird");
        GameObject* b = engine::instantiate(birdTemplate, parking, engine::Quaternion::identity());
        b->setName(name);
        auto* ai = b->getComponent<gd::AIManager>();
        ai->_typeOfAI = type;
        ai->_scoreManager = score;
        ai->_diedAI = burstTemplate();
        if (crackedEggs.empty())
            for (const char* colour :
                 {"CrackedEggRed", "CrackedEggBlue", "CrackedEggWhite", "CrackedEggGreen", "CrackedEggPink"})
                crackedEggs.push_back(crackedEgg(colour));
        ai->_CrackedEgg = crackedEggs;
        if (status) status->_aiManager.push_back(ai);
        if (launcher) launcher->_ai.push_back(b);
        return b;
    }
    static gd::AIManager* ai(GameObject* b) { return b->getComponent<gd::AIManager>(); }
    static engine::Rigidbody* body(GameObject* b) { return b->getComponent<engine::Rigidbody>(); }

    // An egg: a static trigger sphere tagged "Egg", listed among the launcher's targets.
    GameObject* egg(const std::string& name, Vector3 at) {
        GameObject* g = e.createGameObject(name);
        g->setTag("Egg");
        g->transform().setPosition(at);
        auto* c = g->addComponent<engine::SphereCollider>();
        c->setRadius(0.55f);
        c->setTrigger(true);
        if (launcher) launcher->_aiTargets.push_back(g);
        return g;
    }
    GameObject* box(const std::string& name, const std::string& tag, Vector3 at, Vector3 size) {
        GameObject* g = e.createGameObject(name);
        g->setTag(tag);
        g->transform().setPosition(at);
        g->addComponent<engine::BoxCollider>()->setSize(size);
        return g;
    }
    // Something behind everything, so a ray off the birds hits a surface.
    GameObject* backdrop() { return box("Backdrop", "Untagged", {0, 0, 200}, {4000, 4000, 1}); }
    GameObject* launchPoint(Vector3 at) {
        GameObject* p = e.createGameObject("LaunchPoint");
        p->transform().setPosition(at);
        if (launcher) launcher->_generationPoints.push_back(p);
        return p;
    }

    engine::Template burstTemplate() {
        if (!burst)
            burst = engine::Layout::parseTemplate(nlohmann::json::parse(R"({
              "name": "TestBurst",
              "components": [ { "type": "AIHitEffect", "_speed": 3, "_angularVelocity": 8,
                                "_destroyTime": 0.5, "bodies": ["P1", "P2"] } ],
              "children": [
                { "name": "P1", "position": [1, 0, 0],
                  "components": [ { "type": "Rigidbody", "useGravity": false } ] },
                { "name": "P2", "position": [0, 0, -2],
                  "components": [ { "type": "Rigidbody", "useGravity": false } ] } ] })"),
                                                  "TestBurst");
        return burst;
    }
    engine::Template crackedEgg(const std::string& name) {
        nlohmann::json o = {
            {"name", name}, {"tag", "CrackEgg"}, {"rotation", {0, 45, 0}}, {"components", {{{"type", "CrackedEggs"}}}}};
        return engine::Layout::parseTemplate(o, name);
    }

    // Throws a parked bird by hand: out of the pool, at `at`, moving with `velocity`.
    void fly(GameObject* b, Vector3 at, Vector3 velocity, bool gravity = false) {
        launcher->launchByHand(b);
        b->transform().setPosition(at);
        body(b)->setKinematic(false);
        body(b)->setUseGravity(gravity);
        body(b)->setVelocity(velocity);
    }
    // One frame for the birds' start, then the game begins; the launcher is held back.
    void startGame(bool holdLauncher = true) {
        ctx.step(1);
        status->InitializeGame();
        if (holdLauncher) launcher->_delay = 1e9f;
    }

    // Steps until the engine's game clock reaches t.
    void runUntil(float t) {
        ctx.stepUntil([t] { return engine::Time::time() >= t; });
    }

    // Names of the clips of the one-shot sounds playing now.
    std::vector<std::string> oneShots() const {
        std::vector<std::string> out;
        e.forEachObject([&](GameObject& g) {
            if (g.name() != "One shot audio" || g.destroyPending()) return;
            if (auto* s = g.getComponent<engine::AudioSource>(); s && s->clip()) out.push_back(s->clip()->name());
        });
        return out;
    }

    // Physics, input and silent audio on an 800 x 600 screen, the game's types and content.
    TestContext ctx{{.step = kDt,
                     .width = kScreenW,
                     .height = kScreenH,
                     .input = true,
                     .physics = true,
                     .audio = AudioChoice::Silent,
                     .registerTypes = gd::registerAllTypes,
                     .content = true,
                     .seed = 7}};
    engine::Engine& e = ctx.engine();
    RecordingStore* prefs = &ctx.prefs();
    engine::PhysicsWorld* world = ctx.physics();
    engine::Camera* camera = nullptr;
    gd::StatusOfGame* status = nullptr;
    gd::ScoreManager* score = nullptr;
    gd::AIGenerationManager* launcher = nullptr;
    gd::AIGenerationFrequency* schedule = nullptr;
    gd::FlickController* flick = nullptr;
    std::shared_ptr<engine::AudioClip> flickClip, blackClip;
    engine::Template birdTemplate, burst;
    std::vector<engine::Template> crackedEggs;
};

inline void expectNear(Vector3 a, Vector3 b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

} // namespace gdtest
