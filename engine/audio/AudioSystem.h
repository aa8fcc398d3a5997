// AudioSystem: the engine's audio output on OpenAL Soft. It opens the sound card, or, when there
// is none or none is wanted, tracks playback state without mixing anything; the program never
// fails to start over audio. Tests use a loopback device and render its output
// into a buffer. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

class AudioClip;
class Voice;

enum class AudioBackend {
    Device,   // the default output device (a sound card)
    Silent,   // no output device: nothing can hear it, so nothing is mixed; voices keep their
              // state and their positions follow the engine's real clock, so clips end as they
              // would on a sound card
    Loopback, // rendered on demand by renderSamples() (tests)
    Tracked,  // no OpenAL: the same as Silent, chosen because OpenAL is not used
};

class AudioSystem final : public EngineSystem {
public:
    struct Options {
        bool useDefaultDevice = true; // false: skip the sound card (headless runs, tests)
        bool useOpenAL = true;        // false: do without OpenAL altogether
    };

    // Opens the default device; failing that (or when told not to use it) the silent fallback,
    // with one log line; without OpenAL the tracked fallback, with one log line. Never fails.
    static std::unique_ptr<AudioSystem> open(Options options);
    static std::unique_ptr<AudioSystem> open() { return open(Options{}); }
    // A loopback device rendering float32 at `sampleRate` Hz with 1 (mono) or 2 (stereo,
    // interleaved) channels. Throws std::invalid_argument for a bad format and
    // std::runtime_error when OpenAL cannot make the device.
    static std::unique_ptr<AudioSystem> createLoopback(int sampleRate, int channels = 2);

    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio system of the current engine, or nullptr when it has none.
    static AudioSystem* current();

    AudioBackend backend() const { return backend_; }
    // The device's name, or "" for the tracked fallback.
    const std::string& deviceName() const { return deviceName_; }
    int sampleRate() const { return sampleRate_; } // output rate in Hz; 0 for the silent and tracked fallbacks
    int channels() const { return channels_; }     // 1 or 2 for loopback devices, else 0

    // Loopback only: mixes the next `frames` frames (channels() floats each) into `out`.
    // Throws std::logic_error on any other backend.
    void renderSamples(float* out, int frames);

    // A voice on this system's device (or a tracked voice for the fallbacks); nullptr after a
    // log line when the device has no voice left.
    std::unique_ptr<Voice> createVoice();

    // Sets the output gain of every live audio system (AudioListener::setVolume calls it);
    // a system opened later starts at AudioListener::volume().
    static void applyListenerVolumeToAll(float volume);

    // Frees the device buffers of clips nobody holds any more.
    void beginFrame() override;

    struct Impl; // OpenAL state; defined where OpenAL is used

private:
    AudioSystem(AudioBackend backend, std::unique_ptr<Impl> impl);
    AudioBackend backend_;
    std::unique_ptr<Impl> impl_;
    std::string deviceName_;
    int sampleRate_ = 0;
    int channels_ = 0;
};

} // namespace engine
