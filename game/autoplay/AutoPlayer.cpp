// The built-in player: picks the bird closest to the eggs, waits until it is near enough, and
// swipes from beside it, across it and off it.
#include "game/autoplay/AutoPlayer.h"

#include <algorithm>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/ScreenManager.h"
#include "framework/social/NamePrompt.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/powerups/PowerUpsHandler.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/MyInGameElements.h"
#include "game/session/StatusOfGame.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {
// Each row is name, missChance, reactionTime, swipeCooldown. The casual row repeats the defaults
// of AutoPlayer, so a change to one needs the same change in the other.
constexpr AutoPlaySkill kSkills[] = {
    {"novice", 0.25f, 0.35f, 0.35f},
    {"casual", 0.12f, 0.1f, 0.2f},
    {"expert", 0.04f, 0.0f, 0.12f},
};
} // namespace

// The match is exact, including case. The pointer leads into the constant table, so it stays valid
// for the whole run and the caller does not own it.
const AutoPlaySkill* findAutoPlaySkill(std::string_view name) {
    for (const AutoPlaySkill& s : kSkills)
        if (name == s.name) return &s;
    return nullptr;
}

// Written by hand beside kSkills: a preset added to the table must be added here too.
const char* autoPlaySkillNames() { return "novice, casual, expert"; }

// Plans already made keep the miss decided under the old missChance; the two times apply from the
// next check or swipe.
void AutoPlayer::useSkill(const AutoPlaySkill& skill) {
    missChance = skill.missChance;
    reactionTime = skill.reactionTime;
    swipeCooldown = skill.swipeCooldown;
}

void AutoPlayer::describe(engine::Describe<AutoPlayer>& d) {
    d.field("missChance", &AutoPlayer::missChance)
        .field("nearestFlickZ", &AutoPlayer::nearestFlickZ)
        .field("farthestFlickZ", &AutoPlayer::farthestFlickZ)
        .field("reactionTime", &AutoPlayer::reactionTime)
        .field("swipeCooldown", &AutoPlayer::swipeCooldown)
        .field("restartDelay", &AutoPlayer::restartDelay)
        .field("pauseAfter", &AutoPlayer::pauseAfter)
        .field("superFlickBirds", &AutoPlayer::superFlickBirds);
}

// Depth and miss are drawn once per bird, at its first sighting. Drawing on every frame would let
// nearly every bird be hit sooner or later. The reference points into plans_, so it must not be
// kept past the next call, which may grow the vector.
AutoPlayer::Plan& AutoPlayer::planFor(const engine::GameObject* bird) {
    for (auto& p : plans_)
        if (p.bird == bird) return p;
    float flickZ = random_.range(nearestFlickZ, farthestFlickZ);
    plans_.push_back({bird, flickZ, random_.value() < missChance, -1.0f});
    return plans_.back();
}

// Takes a point in screen pixels and queues the whole gesture at once, with later events carrying
// later times. On a screen 2000 wide, side is 80: the pointer goes down at x - 80, crosses x, then
// x + 120, and is released at x + 200.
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
    // Counted from the release, not the press: with a cooldown of 0.2 the next swipe can come
    // about 0.27 s after this call.
    busyUntil_ = now + 4 * step + swipeCooldown;
    ++swipes_;
}

// False means that no event was sent and busyUntil_ is unchanged, so callers can simply try again
// on a later frame.
bool AutoPlayer::pressButton(const engine::GameObject* button, float now) {
    if (!button || !button->activeInHierarchy()) return false;
    const auto* image = button->getComponent<engine::Image>();
    if (!image || !image->isShown()) return false;
    const engine::Rect r = image->screenRect(engine::Screen::width(), engine::Screen::height());
    if (r.empty()) return false;
    const Vector2 at = r.center();
    engine::Log::debug("autoplay: pressing " + button->name());
    engine::Input::injectPointer(engine::PointerPhase::Down, at);
    engine::Input::injectPointer(engine::PointerPhase::Up, at, now + 1.0f / 60.0f);
    // Room for the screen that the press brings to come in and settle.
    busyUntil_ = now + 0.6f;
    return true;
}

// True only when the press went out. A null first icon is caught by pressButton().
bool AutoPlayer::useSuperFlick(float now) {
    PowerUpsHandler* handler = PowerUpsHandler::instance.get();
    SuperFlickManager* manager = handler ? handler->_superFlickManager.get() : nullptr;
    if (!manager || manager->isActive || SuperFlickManager::stock() <= 0 || manager->_attemptsIcons.empty())
        return false;
    return pressButton(manager->_attemptsIcons.front().get(), now);
}

// Needs StatusOfGame::instance to be set, which update() checks first. The result tells update()
// whether to stop: true for each state other than RUNNING, even when nothing was pressed.
bool AutoPlayer::useMenus(float now) {
    StatusOfGame* status = StatusOfGame::instance.get();
    const bool playing = status->currentState() == RUNNING;
    // The first second of a game clears the flag, so the next game can be paused once as well.
    if (playing && status->runningTime() < 1.0f) pausedThisGame_ = false;
    if (now < busyUntil_ || engine::Input::getMouseButton(0)) return !playing;
    if (playing) {
        // Once a game, the pause button; the pause screen then resumes the game.
        MyInGameElements* hud = MyInGameElements::instance.get();
        // The flag is set only after a press that went out, so a pause button that is still hidden
        // is tried again on the next frame.
        if (pauseAfter > 0 && !pausedThisGame_ && status->runningTime() >= pauseAfter && hud &&
            pressButton(hud->newObj.get(), now))
            pausedThisGame_ = true;
        // This also follows a press of the pause button; busyUntil_ has then moved ahead, so
        // update() stops at its own check before it swipes.
        return false;
    }
    // The name card (asked once, when a score first goes online): the name the server gave stays.
    if (NamePrompt* prompt = NamePrompt::instance.get(); prompt && prompt->isOpen()) {
        const engine::Rect ok = NamePrompt::okButtonRect();
        // The button's rectangle measures y from the opposite edge to pointer input, so y is
        // flipped: on a screen 1920 high, a centre at 500 is pressed at 1420.
        const Vector2 at{ok.center().x, static_cast<float>(engine::Screen::height()) - ok.center().y};
        engine::Log::debug("autoplay: keeping the name");
        engine::Input::injectPointer(engine::PointerPhase::Down, at);
        engine::Input::injectPointer(engine::PointerPhase::Up, at, now + 1.0f / 60.0f);
        busyUntil_ = now + 0.6f;
        return true;
    }
    ScreenManager* screens = status->_screenManager.get();
    GUIItemsManager* screen = screens ? screens->mcurGUIItemsManager.get() : nullptr;
    // Presses count only on a settled screen.
    if (!screen || screen->meState != eGUI_ITEMS_MANAGER_STATE::Settled) return true;
    // Screens are recognised by exact object name, "(Clone)" included, so renaming a screen or its
    // button stops the player there.
    const std::string& shown = screen->gameObject().name();
    const char* button = nullptr;
    if (shown == "MyMainPage(Clone)")
        button = "PlayButton";
    else if (shown == "TutorialPage1(Clone)")
        button = "NextPage";
    else if (shown == "TutorialPage2(Clone)")
        button = "StartGame";
    else if (shown == "PauseScreen(Clone)")
        button = "ResumeButton";
    else if (shown == "Revive(Clone)")
        button = "FreeVideo";
    else if (shown == "GameOverScreen2(Clone)" && gameOverSince_ >= 0 && now - gameOverSince_ >= restartDelay)
        button = "PlayAgain";
    // Reached on a screen without an entry above, and on the game-over screen until restartDelay
    // has passed: wait and look again next frame.
    if (!button) return true;
    engine::Transform* found = screen->transform().find(button);
    // Plans are keyed by bird pointer, so they are dropped once Play again is pressed; otherwise a
    // bird in the next game could inherit an old depth or miss.
    if (found && pressButton(&found->gameObject(), now) && shown == "GameOverScreen2(Clone)") plans_.clear();
    return true;
}

void AutoPlayer::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status) return;
    float now = engine::Time::realtimeSinceStartup();
    // Notes the first frame of the game over, from which restartDelay is counted; leaving that
    // state resets it.
    if (status->currentState() != GAMEOVER)
        gameOverSince_ = -1;
    else if (gameOverSince_ < 0)
        gameOverSince_ = now;
    if (useMenus(now)) return;
    // useMenus() returns false during play even while a gesture is still running, so the same test
    // is needed here to keep swipes from overlapping.
    if (now < busyUntil_ || engine::Input::getMouseButton(0)) return;
    engine::Camera* cam = engine::Camera::main();
    AIGenerationManager* launcher = status->_aiGenerationManager.get();
    if (!cam || !launcher) return;

    // Forget birds that went back to the pool: their next flight gets a fresh plan.
    std::erase_if(plans_, [launcher](const Plan& p) { return launcher->isLoaded(p.bird); });

    const engine::GameObject* target = nullptr;
    float nearest = 1e9f;
    // Counts each unflicked bird beyond depth 2, including those meant to be missed or still out
    // of reach, because the super flick depends on how many are in the air.
    int inFlight = 0;
    for (auto& ref : launcher->_ai) {
        engine::GameObject* bird = ref.get();
        if (!bird || launcher->isLoaded(bird)) continue;
        auto* ai = bird->getComponent<AIManager>();
        if (!ai || ai->_isFlicked || ai->isCollided) continue;
        float z = bird->transform().position().z;
        if (z <= 2.0f) continue;
        ++inFlight;
        Plan& plan = planFor(bird);
        // With a flickZ of 20, a bird at 30 is left alone. At 19.5 its seenAt is set, and once
        // reactionTime has passed it can become the target.
        if (plan.ignore || z > plan.flickZ) continue;
        if (plan.seenAt < 0) plan.seenAt = now;
        if (now - plan.seenAt < reactionTime) continue;
        if (z < nearest) {
            nearest = z;
            target = bird;
        }
    }
    // Comes before the swipe, so a press on the attempt icon takes this frame's turn; if it fails,
    // the swipe goes ahead.
    if (superFlickBirds > 0 && inFlight >= superFlickBirds && useSuperFlick(now)) return;
    if (!target) return;
    Vector3 screen = cam->worldToScreenPoint(target->transform().position());
    // A bird behind the camera or off the screen cannot be swiped. Its plan stays, so it is tried
    // again on the next update.
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > engine::Screen::width() ||
        screen.y > engine::Screen::height())
        return;
    // The bird is not marked as done: if the swipe fails to flick it, it can be chosen again once
    // busyUntil_ has passed.
    swipeAcross(screen);
}

} // namespace gd
