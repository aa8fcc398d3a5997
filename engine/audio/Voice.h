// Voice: one playback channel that an AudioSource drives (its clip, or one of its one-shots).
// Made by the AudioSystem (an OpenAL source), or a tracked voice that keeps state without sound.
#pragma once

#include <memory>

namespace engine {

class AudioClip;

enum class VoiceState { Stopped, Playing, Paused };

class Voice {
public:
    virtual ~Voice() = default;

    // Stops the voice and plays `clip` (or nothing) from then on.
    virtual void setClip(std::shared_ptr<const AudioClip> clip) = 0;
    virtual void setGain(float gain) = 0;   // linear, 0 = silent
    virtual void setPitch(float pitch) = 0; // playback rate, >= 0
    virtual void setLooping(bool loop) = 0;

    // Stopped: starts at the offset set while stopped (else the start). Paused: resumes.
    // Playing: restarts from the start.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Back to the start; a later play() begins at 0 unless setTime() comes first.
    virtual void stop() = 0;
    // A voice whose clip ended on its own reads Stopped.
    virtual VoiceState state() = 0;
    // Seconds into the clip while playing or paused; 0 when stopped.
    virtual double time() = 0;
    // Seconds into the clip, within [0, clip length). Applied now when playing or paused,
    // at the next play() when stopped.
    virtual void setTime(double seconds) = 0;

    // False once the device behind the voice has closed; such a voice stays stopped.
    virtual bool usable() const = 0;
};

// A voice without sound: it keeps play/pause/stop state, and its position advances with the
// current engine's real clock (realtimeSinceStartup) times its pitch, ending or looping at the
// clip's length. Serves when no audio system or no OpenAL is present.
std::unique_ptr<Voice> makeTrackedVoice();

} // namespace engine
