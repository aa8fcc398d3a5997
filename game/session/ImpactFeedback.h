// ImpactFeedback: what a player feels at a flick and at a crack: a burst of feathers at the
// flicked bird, a short hit-stop (the game clock holds still for a few frames), and a small
// camera shake when an egg cracks. Both are timed by the frames' real time, so a run with a
// fixed frame time replays the same; the shake moves only the drawn picture
// (Camera::pictureShift), never the rays. FeatherBurst moves the feathers without physics, so
// they never stand in a ray's way. With the player's reduced motion (PlayerSettings) there is
// neither hit-stop nor shake; the feathers stay. While the player's vibration is on, the phone
// gives a short pulse at a flick and a longer one at a crack (a Vibrate host request: the
// browser's vibration call on a phone, the Android host's, and on the desktop a log line).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"
#include "engine/ui/Rect.h"

namespace gd {

// One in the game scene; publishes itself as `instance`.
class ImpactFeedback final : public engine::Component {
public:
    static void describe(engine::Describe<ImpactFeedback>& d);

    static inline engine::ContextRef<ImpactFeedback> instance;
    engine::Template _featherBurst; // created at a flicked bird
    float _hitStopTime = 0.05f;     // seconds of real time the game holds still after a flick
    float _shakeTime = 0.35f;       // seconds of real time an egg crack shakes the picture
    float _shakeStrength = 0.012f;  // the shake's first swing, as a share of the screen height
    float _burstRadius = 1.0f;      // world units the feathers fly out to
    std::int32_t _flickPulse = 15;  // milliseconds the phone vibrates at a flick
    std::int32_t _crackPulse = 60;  // ... and when an egg cracks

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // A bird was flicked at `birdPosition` (world).
    void OnFlick(engine::Vector3 birdPosition);
    // An egg cracked.
    void OnEggCracked();

    bool holding() const { return hitStopLeft_ > 0.0f; }
    // Where on the screen the burst made this frame spreads (pixels, origin bottom-left); empty
    // when none was made this frame. A score pop-up keeps clear of it, so both show.
    engine::Rect burstRect() const;
    // The picture's shift now, pixels.
    engine::Vector2 shake() const { return shake_; }

private:
    void release();
    float hitStopLeft_ = 0.0f;
    int heldFrom_ = -1; // the frame of the flick: the hold counts from the next one
    int burstFrame_ = -1;
    engine::Rect burst_;
    float savedTimeScale_ = 1.0f;
    float shakeLeft_ = 0.0f;
    float shakeClock_ = 0.0f;
    engine::Vector2 shake_;
};

// On the feather template: every child flies out from the centre, slows down and shrinks away;
// the object goes after _lifeTime seconds of game time.
class FeatherBurst final : public engine::Component {
public:
    static void describe(engine::Describe<FeatherBurst>& d);

    float _speed = 4.0f;    // units per second at the start
    float _drag = 4.0f;     // per second: how fast the speed dies away
    float _lifeTime = 0.5f; // seconds

    void start() override;
    void update() override;

private:
    float age_ = 0.0f;
    float speed_ = 0.0f;
};

} // namespace gd
