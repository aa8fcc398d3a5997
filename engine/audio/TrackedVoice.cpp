// The voice without sound: play state and a position that follows the engine's real clock,
// for runs without an audio system or without OpenAL.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

class TrackedVoice final : public Voice {
public:
    void setClip(std::shared_ptr<const AudioClip> clip) override {
        stop();
        clip_ = std::move(clip);
    }
    void setGain(float) override {}
    void setPitch(float pitch) override {
        rebase();
        pitch_ = std::max(0.f, pitch);
    }
    void setLooping(bool loop) override {
        rebase();
        loop_ = loop;
    }
    void play() override {
        if (!clip_) return;
        if (state() == VoiceState::Playing) position_ = 0;
        state_ = VoiceState::Playing;
        since_ = now();
    }
    void pause() override {
        if (state() != VoiceState::Playing) return;
        rebase();
        state_ = VoiceState::Paused;
    }
    void stop() override {
        state_ = VoiceState::Stopped;
        position_ = 0;
    }
    VoiceState state() override {
        rebase();
        return state_;
    }
    double time() override {
        rebase();
        return state_ == VoiceState::Stopped ? 0.0 : position_;
    }
    void setTime(double seconds) override {
        if (!clip_) return;
        rebase();
        double last = static_cast<double>(clip_->samples() - 1) / clip_->frequency();
        position_ = std::clamp(seconds, 0.0, last);
    }
    bool usable() const override { return true; }

private:
    static double now() { return Engine::hasCurrent() ? Time::realtimeSinceStartup() : 0.0; }

    // Moves the position up to now: while playing it runs at pitch times real time, and ends
    // (or wraps, when looping) at the clip's length.
    void rebase() {
        const double t = now();
        if (state_ != VoiceState::Playing) {
            since_ = t;
            return;
        }
        position_ += std::max(0.0, t - since_) * pitch_;
        since_ = t;
        const double length = clip_->length();
        if (position_ < length) return;
        if (loop_ && length > 0) {
            position_ = std::fmod(position_, length);
        } else {
            state_ = VoiceState::Stopped;
            position_ = 0;
        }
    }

    std::shared_ptr<const AudioClip> clip_;
    VoiceState state_ = VoiceState::Stopped;
    double position_ = 0; // seconds into the clip; while stopped, where the next play starts
    double since_ = 0;    // real clock at which position_ was last brought up to date
    float pitch_ = 1.f;
    bool loop_ = false;
};

} // namespace

std::unique_ptr<Voice> makeTrackedVoice() { return std::make_unique<TrackedVoice>(); }

} // namespace engine
