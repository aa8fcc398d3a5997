// Animation: sine swings of parts about their rest poses, advanced by game time.
#include "engine/anim/Animation.h"

#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

// Each frame's rotation is worked out from the stored rest pose and the total play time, not from
// the previous frame, so rounding errors do not build up. Rest poses sit in an array parallel to
// the tracks: awake or a first play fills it, update swings about it and stop restores from it.
void Animation::describe(Describe<Animation>& d) {
    d.field("tracks", &Animation::tracks)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("speed", &Animation::speed)
        .method("Play", &Animation::play)
        .method("Stop", &Animation::stop);
}

void Animation::awake() { captureRest(); }

void Animation::start() {
    if (playAutomatically) play();
}

void Animation::captureRest() {
    rest_.clear();
    // A track without a target still gets an entry, so that index i means the same track in both
    // arrays.
    for (auto& t : tracks) rest_.push_back(t.target ? t.target->transform().localRotation() : Quaternion::identity());
    restCaptured_ = true;
}

void Animation::play() {
    // Tracks set up after awake (in code) get their rest pose on the first play.
    if (!playing_ && (!restCaptured_ || rest_.size() != tracks.size())) captureRest();
    if (!playing_) phaseTime_ = 0;
    playing_ = true;
}

void Animation::stop() {
    if (!playing_) return;
    playing_ = false;
    for (std::size_t i = 0; i < tracks.size() && i < rest_.size(); ++i)
        if (tracks[i].target) tracks[i].target->transform().setLocalRotation(rest_[i]);
}

void Animation::update() {
    if (!playing_) return;
    phaseTime_ += Time::deltaTime();
    for (std::size_t i = 0; i < tracks.size() && i < rest_.size(); ++i) {
        const AnimationTrack& t = tracks[i];
        if (!t.target) continue;
        // With amplitude 30, frequency 4, speed 1 and phase 0, a time of 1/16 s gives sin(pi/2),
        // so 30 degrees.
        float angle = t.amplitude * std::sin(2.0f * kPi * t.frequency * speed * phaseTime_ + t.phase * kDeg2Rad);
        t.target->transform().setLocalRotation(rest_[i] * Quaternion::angleAxis(angle, t.axis));
    }
}

} // namespace engine
