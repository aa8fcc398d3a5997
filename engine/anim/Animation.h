// Animation: a looping procedural motion of an object's parts, such as a bird's flapping
// wings. Each track swings one part about an axis as a sine of game time.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Registry.h"

namespace engine {

struct AnimationTrack {
    static void describe(RecordFields<AnimationTrack>& r) {
        r.field("target", &AnimationTrack::target)
            .field("axis", &AnimationTrack::axis)
            .field("amplitude", &AnimationTrack::amplitude)
            .field("frequency", &AnimationTrack::frequency)
            .field("phase", &AnimationTrack::phase);
    }
    Ref<GameObject> target;  // the part that moves (a child of the animated object)
    Vector3 axis{0, 0, 1};   // local axis of the swing
    float amplitude = 30.0f; // degrees either side of the rest pose
    float frequency = 4.0f;  // swings per second
    float phase = 0.0f;      // degrees
};

class Animation : public Component {
public:
    static void describe(Describe<Animation>& d);

    std::vector<AnimationTrack> tracks;
    bool playAutomatically = false;
    float speed = 1.0f; // multiplies every track's frequency

    void play();
    // Stops and puts every part back in its rest pose.
    void stop();
    bool isPlaying() const { return playing_; }

    void awake() override;
    void start() override;
    void update() override;

private:
    void captureRest();
    std::vector<Quaternion> rest_;
    bool restCaptured_ = false;
    bool playing_ = false;
    float phaseTime_ = 0; // seconds of game time since play()
};

} // namespace engine
