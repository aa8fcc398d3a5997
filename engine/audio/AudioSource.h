// AudioSource: a component that plays a clip (play, pause, stop, seek, loop) and one-shots
// that overlap it, through the current engine's AudioSystem. Sound is 2D: no attenuation or
// panning by position. Without an audio system it keeps its state without sound.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class AudioClip;
class Voice;

class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Layout fields: "clip" (audio clip by name), "volume", "pitch", "loop", "playOnAwake",
    // "mute". Methods by name: "play", "pause", "unPause", "stop".
    static void describe(Describe<AudioSource>& d);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops the source and rewinds it.
    void setClip(std::shared_ptr<AudioClip> clip);

    float volume() const { return volume_; }
    void setVolume(float volume); // clamped to 0..1; non-finite values are ignored
    float pitch() const { return pitch_; }
    void setPitch(float pitch); // playback rate, clamped to >= 0 (0 holds the position)
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool mute() const { return mute_; } // silent but still playing
    void setMute(bool mute);
    // True by default: a source with a clip plays each time it becomes enabled (for a layout's
    // source, when its scene or template instance wakes).
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Stopped: plays the clip from the start (or from a time set while stopped). Paused:
    // resumes. Playing: restarts. Logs and does nothing without a clip or while the component
    // is disabled or its object inactive.
    void play();
    // Pauses the clip and the one-shots; unPause() resumes them where they were.
    void pause();
    void unPause();
    // Stops the clip and every one-shot and rewinds to the start.
    void stop();
    // True while the clip (not a one-shot) plays; false when paused, stopped or ended.
    bool isPlaying() const;
    // Seconds into the clip. Setting it seeks, clamped to the clip; while stopped it sets where
    // the next play() starts. Without a clip time is 0 and setting it does nothing.
    float time() const;
    void setTime(float seconds);

    // Plays `clip` once on a voice of its own, overlapping whatever this source plays, at this
    // source's volume times `volumeScale` and at its pitch.
    void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    // Plays `clip` once from a temporary object "One shot audio" at `position`, which destroys
    // itself when the clip has finished. Returns its source (destroyed with it), or nullptr
    // after a log line when there is no clip or no engine.
    static AudioSource* playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume = 1.0f);
    // What every playClipAtPoint one-shot (the game's effects) is scaled by in the current
    // engine: the player's effects volume. 1 by default; clamped to 0..1.
    static float oneShotVolume();
    static void setOneShotVolume(float volume);

    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct OneShot {
        std::unique_ptr<Voice> voice;
        float volumeScale = 1.0f;
    };
    // The main voice, made on the first play; nullptr when the device has no voice to give.
    Voice* mainVoice();
    std::unique_ptr<Voice> newVoice();
    float gain() const { return mute_ ? 0.0f : volume_; }
    void applyGain();
    void releaseVoices();
    bool canPlay(const char* what) const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool mute_ = false;

    std::unique_ptr<Voice> voice_;
    std::vector<OneShot> oneShots_;
    float cuedTime_ = 0.0f;        // where the next play from stopped begins
    bool destroyWhenDone_ = false; // the temporary object of playClipAtPoint
};

} // namespace engine
