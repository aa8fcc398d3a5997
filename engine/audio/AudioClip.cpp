// Decoding of clips and clips made from samples in code: Ogg Vorbis (the game's own sounds)
// through stb_vorbis, the one decoder on every platform; on the desktop also WAV and the other
// formats libsndfile reads (the browser build, which ships only Ogg Vorbis, carries no
// libsndfile). Samples are kept as interleaved 16-bit PCM, the form OpenAL takes directly.
#include "engine/audio/AudioClip.h"

#ifndef __EMSCRIPTEN__
#include <sndfile.h>
#endif
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Largest clip in samples (all channels): 2^28 16-bit samples is 512 MiB, about 50 minutes of
// stereo at 44.1 kHz, and keeps a buffer's byte size well inside OpenAL's int sizes.
constexpr std::size_t maxTotalSamples = std::size_t{1} << 28;
constexpr int maxFrequency = 384000;

// The sound files a clip's name may have, in the order they are looked for.
#ifdef __EMSCRIPTEN__
constexpr const char* kClipFiles[] = {".ogg"};
#else
constexpr const char* kClipFiles[] = {".wav", ".ogg"};
#endif

// Full scale is 32768 (libsndfile's own scale, so 16-bit files come back sample for sample);
// +1.0 clips to 32767.
std::int16_t toPcm16(float v) {
    if (!(v == v)) return 0; // NaN
    float s = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lrint(s));
}

#ifndef __EMSCRIPTEN__
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
#endif

struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// The checks every decoded file passes; empty when it may be used.
std::string checkFormat(const std::string& where, int channels, long long rate) {
    if (channels < 1 || channels > 2)
        return where + ": " + std::to_string(channels) + " channels (1 or 2 are supported)";
    if (rate < 1 || rate > maxFrequency)
        return where + ": sample rate " + std::to_string(rate) + " Hz is outside 1.." + std::to_string(maxFrequency);
    return "";
}

std::string tooLong(const std::string& where, std::size_t channels) {
    return where + ": too long (more than " + std::to_string(maxTotalSamples / channels) + " frames)";
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::decodeVorbis(const std::filesystem::path& file, std::string& error) {
    const std::string where = file.string();
    int openError = 0;
    std::unique_ptr<stb_vorbis, VorbisCloser> v(stb_vorbis_open_filename(where.c_str(), &openError, nullptr));
    if (!v) {
        error = where + ": cannot decode: not a readable Ogg Vorbis stream (error " + std::to_string(openError) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    error = checkFormat(where, info.channels, info.sample_rate);
    if (!error.empty()) return nullptr;
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> pcm;
    std::vector<short> chunk(4096 * channels);
    for (;;) {
        const int frames = stb_vorbis_get_samples_short_interleaved(v.get(), info.channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        const std::size_t n = static_cast<std::size_t>(frames) * channels;
        if (pcm.size() + n > maxTotalSamples) {
            error = tooLong(where, channels);
            return nullptr;
        }
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (const int e = stb_vorbis_get_error(v.get()); e != VORBIS__no_error && e != VORBIS_need_more_data) {
        error = where + ": decoding failed (error " + std::to_string(e) + ")";
        return nullptr;
    }
    if (pcm.empty()) {
        error = where + ": holds no samples";
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(pcm), info.channels, static_cast<int>(info.sample_rate)));
    clip->setName(file.stem().string());
    return clip;
}

AudioClip::AudioClip(std::vector<std::int16_t> pcm, int channels, int frequency)
    : pcm_(std::move(pcm)), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                                  int frequency) {
    if (channels < 1 || channels > 2)
        throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(channels) +
                                    " channels (1 or 2 are supported)");
    if (frequency < 1 || frequency > maxFrequency)
        throw std::invalid_argument("audio clip '" + name + "': sample rate " + std::to_string(frequency) +
                                    " Hz is outside 1.." + std::to_string(maxFrequency));
    if (interleaved.empty()) throw std::invalid_argument("audio clip '" + name + "': no samples");
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(interleaved.size()) +
                                    " samples is not a whole number of " + std::to_string(channels) +
                                    "-channel frames");
    if (interleaved.size() > maxTotalSamples) throw std::invalid_argument("audio clip '" + name + "': too long");
    std::vector<std::int16_t> pcm(interleaved.size());
    std::transform(interleaved.begin(), interleaved.end(), pcm.begin(), toPcm16);
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(pcm), channels, frequency));
    clip->setName(std::move(name));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::decodeFile(const std::filesystem::path& file, std::string& error) {
    if (file.extension() == ".ogg") return decodeVorbis(file, error);
#ifdef __EMSCRIPTEN__
    error = file.string() + ": cannot decode: the browser build reads Ogg Vorbis (.ogg) only";
    return nullptr;
#else
    const std::string where = file.string();
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> f(sf_open(where.c_str(), SFM_READ, &info));
    if (!f) {
        error = where + ": cannot decode: " + sf_strerror(nullptr);
        return nullptr;
    }
    error = checkFormat(where, info.channels, info.samplerate);
    if (!error.empty()) return nullptr;
    const auto channels = static_cast<std::size_t>(info.channels);
    // Read to the end rather than trusting the header's frame count; floats so that float
    // sources clip cleanly when narrowed.
    std::vector<std::int16_t> pcm;
    std::vector<float> chunk(4096 * channels);
    for (;;) {
        sf_count_t got = sf_readf_float(f.get(), chunk.data(), 4096);
        if (got <= 0) break;
        std::size_t n = static_cast<std::size_t>(got) * channels;
        if (pcm.size() + n > maxTotalSamples) {
            error = tooLong(where, channels);
            return nullptr;
        }
        std::transform(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(pcm), toPcm16);
    }
    if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
        error = where + ": decoding failed: " + sf_strerror(f.get());
        return nullptr;
    }
    if (pcm.empty()) {
        error = where + ": holds no samples";
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(pcm), info.channels, info.samplerate));
    clip->setName(file.stem().string());
    return clip;
#endif
}

std::shared_ptr<Asset> AudioClip::loadByName(const std::string& name, std::string& error) {
    if (name.empty() || name.find("..") != std::string::npos || name[0] == '/' ||
        name.find('\\') != std::string::npos) {
        error = "bad audio clip name '" + name + "'";
        return nullptr;
    }
    const std::filesystem::path folder = Assets::generatedRoot() / "sounds";
    std::string looked;
    for (const char* ext : kClipFiles) {
        std::filesystem::path file = folder / (name + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return decodeFile(file, error);
        looked += (looked.empty() ? "" : " and ") + name + ext;
    }
    error = "no audio clip named '" + name + "' in " + folder.string() + " (looked for " + looked + ")";
    return nullptr;
}

} // namespace engine
