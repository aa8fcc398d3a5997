// AutoPlayer: a built-in player for unattended runs. It watches the birds in flight and
// swipes across them through the input layer, as a person would, with a human-like reaction
// point and an occasional miss so that games end. It goes through the menus by pressing their
// buttons the same way: Play, the tutorial pages, Play again, and once a game the pause button
// and Resume, so the screens are exercised as a person would use them. With super-flick attempts
// in stock it presses the attempt icon when several birds come at once. Its choices come from a
// generator of its own, so the game's random sequence is the same with or without it (a replay
// of its game runs without it).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"

namespace gd {

// How well the built-in player plays: the named presets of --autoplay-skill.
struct AutoPlaySkill {
    const char* name;
    float missChance;    // share of birds it lets through
    float reactionTime;  // seconds between a bird coming within reach and the swipe
    float swipeCooldown; // seconds between swipes
};
// "novice", "casual" (the default) and "expert"; nullptr for another name.
const AutoPlaySkill* findAutoPlaySkill(std::string_view name);
// The preset names, separated by ", " (for messages).
const char* autoPlaySkillNames();

class AutoPlayer : public engine::Component {
public:
    static void describe(engine::Describe<AutoPlayer>& d);

    float missChance = 0.12f;   // share of birds it lets through
    float nearestFlickZ = 6.0f; // a bird comes within reach somewhere between these depths
    float farthestFlickZ = 45.0f;
    float reactionTime = 0.1f;  // seconds from within reach to the swipe
    float swipeCooldown = 0.2f; // seconds between swipes (real time)
    float restartDelay = 2.0f;  // seconds on the game-over state before playing again
    float pauseAfter = 20.0f;   // seconds of play after which it pauses once a game (0: never)
    int superFlickBirds = 2;    // birds in flight at which it starts a super flick (0: never)

    void update() override;

    void useSkill(const AutoPlaySkill& skill);
    void seed(std::uint64_t seed) { random_.seed(seed); }
    int swipes() const { return swipes_; }

private:
    struct Plan {
        const engine::GameObject* bird;
        float flickZ; // depth at which it swipes this bird
        bool ignore;  // a miss
        float seenAt; // when it came within reach (< 0: not yet)
    };
    Plan& planFor(const engine::GameObject* bird);
    void swipeAcross(engine::Vector3 screenPoint);
    // Presses the button the shown menu screen asks for; true when the game is not in play.
    bool useMenus(float now);
    // A press and release at the centre of the button object's picture; false when it is hidden.
    bool pressButton(const engine::GameObject* button, float now);
    // Presses the attempt icon when there is stock and no super flick is in force.
    bool useSuperFlick(float now);

    engine::RandomGenerator random_;
    std::vector<Plan> plans_;
    float busyUntil_ = 0;
    float gameOverSince_ = -1;
    int swipes_ = 0;
    bool pausedThisGame_ = false;
};

} // namespace gd
