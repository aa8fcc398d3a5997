// AudioClip: a decoded sound (16-bit PCM, mono or stereo), loaded by name from the generated
// sounds folder (Assets::generatedRoot()/sounds/NAME.wav or NAME.ogg) and decoded once: the
// asset cache hands every later load the same clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace engine {

class AudioClip final : public Asset {
public:
    // A clip made in code. `interleaved` holds frames of `channels` samples in -1..1 (values
    // outside are clipped). Throws std::invalid_argument for no samples, a channel count other
    // than 1 or 2, a size that is not a whole number of frames, or a rate outside 1..384000 Hz.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                                  int frequency);

    // Decodes a sound file: NAME.ogg as Ogg Vorbis, any other as a format libsndfile reads (WAV
    // and others). Returns nullptr and sets `error` (naming the file and what is wrong) when it
    // cannot be read or holds no usable sound.
    static std::shared_ptr<AudioClip> decodeFile(const std::filesystem::path& file, std::string& error);

    // The by-name loader registered for the "audio clip" kind: looks for NAME.wav, then
    // NAME.ogg, under Assets::generatedRoot()/sounds.
    static std::shared_ptr<Asset> loadByName(const std::string& name, std::string& error);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }                              // frames per second
    int samples() const { return static_cast<int>(pcm_.size()) / channels_; } // frames
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    // Interleaved 16-bit samples, samples() * channels() of them.
    const std::vector<std::int16_t>& pcm() const { return pcm_; }

private:
    AudioClip(std::vector<std::int16_t> pcm, int channels, int frequency);
    static std::shared_ptr<AudioClip> decodeVorbis(const std::filesystem::path& file, std::string& error);
    std::vector<std::int16_t> pcm_;
    int channels_;
    int frequency_;
};

} // namespace engine
