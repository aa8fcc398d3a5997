// Helpers for the audio tests: signals made in code, WAV files written with libsndfile into a
// temporary sounds folder, measurements of rendered output (frequency, tone level, RMS), and a
// fixture on the test context whose audio is a mono loopback device.
#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "tests/support/Signals.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace audiotest {

using gdtest::measuredFrequency;
using gdtest::noise;
using gdtest::rms;
using gdtest::sine;
using gdtest::TempFolder;
using gdtest::toneLevel;

constexpr int rate = gdtest::kSampleRate;

inline std::shared_ptr<engine::AudioClip> clipOf(const std::vector<float>& samples, const std::string& name = "test") {
    return engine::AudioClip::fromSamples(name, samples, 1, rate);
}

// Writes interleaved samples as a sound file (16-bit PCM WAV unless told otherwise).
inline void writeSound(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels,
                       int sampleRate = rate, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

// The generated-assets root pointed at a temporary folder with a sounds/ folder, for one test.
class SoundsFolder {
public:
    SoundsFolder() : saved_(engine::Assets::generatedRoot()) {
        std::filesystem::create_directories(dir_.path() / "sounds");
        engine::Assets::setGeneratedRoot(dir_.path());
        engine::Assets::clearCache();
        engine::registerAudioTypes();
    }
    ~SoundsFolder() {
        engine::Assets::setGeneratedRoot(saved_);
        engine::Assets::clearCache();
    }
    std::filesystem::path sound(const std::string& fileName) const { return dir_.path() / "sounds" / fileName; }

private:
    TempFolder dir_;
    std::filesystem::path saved_;
};

// An engine whose audio system is a mono float loopback at 44.1 kHz; render() mixes the next
// stretch of output. The listener volume is 1 at the start and put back to 1 at the end.
class LoopbackTest : public ::testing::Test {
protected:
    std::vector<float> render(double seconds) {
        std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * rate)));
        audio->renderSamples(out.data(), static_cast<int>(out.size()));
        return out;
    }
    // A source on a new object, with `clip` set and not playing.
    engine::AudioSource* source(std::shared_ptr<engine::AudioClip> clip, const std::string& name = "Speaker") {
        auto* s = eng.createGameObject(name)->addComponent<engine::AudioSource>();
        s->setClip(std::move(clip));
        return s;
    }

    gdtest::TestContext ctx{{.audio = gdtest::AudioChoice::Loopback,
                             .loopbackRate = rate,
                             .loopbackChannels = 1,
                             .registerTypes = engine::registerAudioTypes}};
    engine::Engine& eng = ctx.engine();
    engine::AudioSystem* audio = ctx.audio();
};

} // namespace audiotest
