// The built-in player: picks the bird closest to the eggs, waits until it is near enough, and
// swipes from beside it, across it and off it.
#include "game/autoplay/AutoPlayer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

void AutoPlayer::describe(engine::Describe<AutoPlayer>& d) {
    d.field("missChance", &AutoPlayer::missChance)
        .field("nearestFlickZ", &AutoPlayer::nearestFlickZ)
        .field("farthestFlickZ", &AutoPlayer::farthestFlickZ)
        .field("swipeCooldown", &AutoPlayer::swipeCooldown)
        .field("restartDelay", &AutoPlayer::restartDelay);
}

AutoPlayer::Plan& AutoPlayer::planFor(const engine::GameObject* bird) {
    for (auto& p : plans_)
        if (p.bird == bird) return p;
    plans_.push_back({bird, engine::Random::range(nearestFlickZ, farthestFlickZ), engine::Random::value() < missChance});
    return plans_.back();
}

void AutoPlayer::swipeAcross(Vector3 p) {
    // Press beside the bird, pass over it on the next frame, leave it on the one after.
    float now = engine::Time::realtimeSinceStartup();
    float step = 1.0f / 60.0f;
    float side = std::max(40.0f, engine::Screen::width() * 0.04f);
    Vector2 at{p.x, p.y};
    engine::Input::injectPointer(engine::PointerPhase::Down, at - Vector2{side, 0});
    engine::Input::injectPointer(engine::PointerPhase::Move, at, now + step);
    engine::Input::injectPointer(engine::PointerPhase::Move, at + Vector2{side * 1.5f, 0}, now + 2 * step);
    engine::Input::injectPointer(engine::PointerPhase::Move, at + Vector2{side * 2.5f, 0}, now + 3 * step);
    engine::Input::injectPointer(engine::PointerPhase::Up, at + Vector2{side * 2.5f, 0}, now + 4 * step);
    busyUntil_ = now + 4 * step + swipeCooldown;
    ++swipes_;
}

void AutoPlayer::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status) return;
    float now = engine::Time::realtimeSinceStartup();
    switch (status->_currentState) {
    case NOT_STARTED:
        status->InitializeGame();
        return;
    case GAMEOVER:
        if (gameOverSince_ < 0) gameOverSince_ = now;
        if (now - gameOverSince_ >= restartDelay) {
            gameOverSince_ = -1;
            plans_.clear();
            status->_currentState = RUNNING;
            status->OnGameRestart();
        }
        return;
    case RUNNING: break;
    default: return;
    }
    if (now < busyUntil_ || engine::Input::getMouseButton(0)) return;
    engine::Camera* cam = engine::Camera::main();
    AIGenerationManager* launcher = status->_aiGenerationManager.get();
    if (!cam || !launcher) return;

    // Forget birds that went back to the pool: their next flight gets a fresh plan.
    std::erase_if(plans_, [launcher](const Plan& p) { return launcher->isLoaded(p.bird); });

    const engine::GameObject* target = nullptr;
    float nearest = 1e9f;
    for (auto& ref : launcher->_ai) {
        engine::GameObject* bird = ref.get();
        if (!bird || launcher->isLoaded(bird)) continue;
        auto* ai = bird->getComponent<AIManager>();
        if (!ai || ai->_isFlicked || ai->isCollided) continue;
        float z = bird->transform().position().z;
        if (z <= 2.0f) continue;
        Plan& plan = planFor(bird);
        if (plan.ignore || z > plan.flickZ) continue;
        if (z < nearest) {
            nearest = z;
            target = bird;
        }
    }
    if (!target) return;
    Vector3 screen = cam->worldToScreenPoint(target->transform().position());
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > engine::Screen::width() ||
        screen.y > engine::Screen::height())
        return;
    swipeAcross(screen);
}

} // namespace gd
