// AutoPlayer: a built-in player for unattended runs. It watches the birds in flight and
// swipes across them through the input layer, as a person would, with a human-like reaction
// point and an occasional miss so that games end. It goes through the menus by pressing their
// buttons the same way: Play, the tutorial pages, Play again, and once a game the pause button
// and Resume, so the screens are exercised as a person would use them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace gd {

class AutoPlayer : public engine::Component {
public:
    static void describe(engine::Describe<AutoPlayer>& d);

    // How well it plays, by name: "idle" never touches the game once it runs (an untouched
    // game: no swipe, no pause), "casual" reacts late and lets many birds through, "good" (the
    // default) and "expert" play better.
    struct Skill {
        const char* name;
        float missChance;   // share of birds it lets through
        float reactionTime; // seconds (real time) after a bird is thrown before it can swipe it
        bool pauses;        // pauses once a game (pauseAfter)
    };
    static const std::vector<Skill>& skills();
    // The skill of that name, or nullptr.
    static const Skill* skillNamed(const std::string& name);
    // Sets missChance, reactionTime and pauseAfter (0 when the skill does not pause) from the
    // named skill; false (nothing changed) for a name not in skills().
    bool setSkill(const std::string& name);

    float missChance = 0.12f;     // share of birds it lets through
    float reactionTime = 0.0f;    // seconds after a bird is first seen in flight
    float nearestFlickZ = 6.0f;   // it reacts somewhere between these depths
    float farthestFlickZ = 45.0f;
    float swipeCooldown = 0.2f;   // seconds between swipes (real time)
    float restartDelay = 2.0f;    // seconds on the game-over state before playing again
    float pauseAfter = 20.0f;     // seconds of play after which it pauses once a game (0: never)

    void update() override;

    int swipes() const { return swipes_; }

private:
    struct Plan {
        const engine::GameObject* bird;
        float flickZ;  // depth at which it swipes this bird
        bool ignore;   // a miss
        float seenAt;  // real time it was first seen in flight
    };
    Plan& planFor(const engine::GameObject* bird);
    void swipeAcross(engine::Vector3 screenPoint);
    // Presses the button the shown menu screen asks for; true when the game is not in play.
    bool useMenus(float now);
    // A press and release at the centre of the button object's picture; false when it is hidden.
    bool pressButton(const engine::GameObject* button, float now);

    std::vector<Plan> plans_;
    float busyUntil_ = 0;
    float gameOverSince_ = -1;
    int swipes_ = 0;
    bool pausedThisGame_ = false;
};

} // namespace gd
