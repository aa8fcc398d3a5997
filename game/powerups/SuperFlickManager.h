// The super flick: a timed power-up drawn from a stock of attempts kept in the preference store
// ("SuperFlick"). SuperFlickManager switches it on and off (inputs, trail, timer bar) and keeps
// the attempt icons; CircularProgressBar times it; PowerUpIconImanager is the attempt icon's
// button.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace gd {

class CircularProgressBar;
class FlickController;
class FlickOnPowerUp;
class ScoreManager;
class TrailTest;

class SuperFlickManager final : public engine::Component {
public:
    static void describe(engine::Describe<SuperFlickManager>& d);

    // The stock of attempts: the preference "SuperFlick" (0 when absent).
    static std::int32_t stock();
    static void setStock(std::int32_t attempts);

    engine::Ref<ScoreManager> _scoreManager;
    // The super-flick input; its enabled flag tells whether a super flick is in force.
    engine::Ref<FlickOnPowerUp> _powerUpFlick;
    engine::Ref<FlickController> _normalFlick;
    engine::Ref<CircularProgressBar> _circularBar;
    bool isActive = false;
    // The attempt icons; the Text on element 1 (or below it) shows the stock.
    std::vector<engine::Ref<engine::GameObject>> _attemptsIcons;
    // The timer bar's placement: in view during a super flick, parked out of view otherwise.
    engine::Ref<engine::Transform> _progressBar;
    engine::Ref<TrailTest> _trailManager;
    std::int32_t sessionAttempt = 0; // activations since the scene started (debug log only)
    // Optional: played once at the world origin when a super flick starts.
    std::shared_ptr<engine::AudioClip> _startClip;

    void start() override;

    // Starts a super flick unless one is in force. Takes nothing from the stock.
    void EnablePowerUp();
    // Ends the super flick and shows the icons if the stock allows.
    void DisablePowerUp();
    // Stock + 1 (every 10 000 points); the icons refreshed.
    void AddAttemptsToUse();
    // Shows the icons with the stock, unless the stock is 0 or less or a super flick is in force.
    void EnableIcons();
    void DisableIcons();
};

// The timer bar: while displayed and the game is RUNNING it counts the frame time up to
// _fTotalDuration, setting its material's "_Cutoff" from 1 (full ring) down to 0 (empty), and
// ends the super flick when the time is up. It stands still in every other state, so a pause
// or a restart neither ends nor shortens a super flick.
class CircularProgressBar final : public engine::Component {
public:
    static void describe(engine::Describe<CircularProgressBar>& d);

    float _fTotalDuration = 10.0f;         // seconds of running time a super flick lasts
    float mfCurrentDuration = 0.0f;        // seconds elapsed
    engine::Ref<engine::Renderer> lifeBar; // the ring; its own material gets "_Cutoff"
    bool display = false;
    engine::Transform* myTransform = nullptr;
    engine::Ref<SuperFlickManager> _superFlickManager;

    void start() override;
    void update() override;
    // Display on, elapsed 0, enabled, the ring full.
    void Init();
    // The ring's "_Cutoff" for the time elapsed: 1 at the start, 0 when the time is up.
    float cutoff() const;

private:
    void setCutoff(float value);
};

// The attempt icon's button handler.
class PowerUpIconImanager final : public engine::Component {
public:
    static void describe(engine::Describe<PowerUpIconImanager>& d);

    engine::Ref<SuperFlickManager> _superFlickManager;

    // Takes one attempt from the stock and starts a super flick. Ignored (logged) with an
    // empty stock or while a super flick is in force, so the stock never goes negative.
    void powerButton();
};

} // namespace gd
