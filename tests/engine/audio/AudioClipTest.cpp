// AudioClip: loading by name from the generated sounds folder (WAV and OGG), decoding once, the
// errors for missing, badly named and unusable files, and clips made from samples in code.
#include "AudioBuilders.h"

#include <fstream>

using namespace engine;
using namespace audiotest;

namespace {

// Tests how audio clips come into being, either loaded by name through Assets or built from floats
// in code. The loading tests write real sound files into the fixture's folder, load them by bare
// name, and check the decoded 16-bit samples or the error text. A sound must be written before its
// name is loaded, and removing the file afterwards does not affect a clip that is already shared.
// The fromSamples tests need no folder and check conversion, clamping and the exceptions for bad
// input.
class AudioClipTest : public ::testing::Test {
protected:
    SoundsFolder folder;
};

TEST_F(AudioClipTest, LoadsAWavByNameWithItsFormat) {
    auto samples = sine(440, 0.5, 0.5f);
    writeSound(folder.sound("crack.wav"), samples, 1);
    std::string error;
    auto clip = Assets::load<AudioClip>("crack", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "crack");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), rate);
    EXPECT_EQ(clip->samples(), static_cast<int>(samples.size()));
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // 16-bit files come back sample for sample.
    for (std::size_t i = 0; i < samples.size(); i += 97)
        ASSERT_NEAR(clip->pcm()[i] / 32768.0, samples[i], 1.0 / 32768) << "sample " << i;
}

TEST_F(AudioClipTest, LoadsAStereoWavAtItsOwnRate) {
    std::vector<float> stereo;
    // Interleaves left and right, with the right channel as the negated left, so swapped or merged
    // channels would show.
    for (float v : sine(300, 0.2, 0.5f, 22050)) {
        stereo.push_back(v);
        stereo.push_back(-v);
    }
    writeSound(folder.sound("wide.wav"), stereo, 2, 22050);
    auto clip = Assets::load<AudioClip>("wide");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // samples() counts frames, not stored values: 0.2 s at 22050 Hz is 4410 frames, held as 8820
    // values.
    EXPECT_EQ(clip->samples(), static_cast<int>(stereo.size() / 2));
    EXPECT_FLOAT_EQ(clip->length(), 0.2f);
    // Indexes 200 and 201 are the left and right values of frame 100.
    EXPECT_EQ(clip->pcm()[200], -clip->pcm()[201]);
}

TEST_F(AudioClipTest, LoadsAnOggWhenThereIsNoWav) {
    // sf_format_check looks at rate and channels as well as the format, so they are filled in
    // first. Vorbis support is optional in libsndfile, hence the skip.
    SF_INFO probe{};
    probe.samplerate = rate;
    probe.channels = 1;
    probe.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!sf_format_check(&probe)) GTEST_SKIP() << "this libsndfile writes no Ogg Vorbis";
    writeSound(folder.sound("theme.ogg"), sine(440, 1.0, 0.5f), 1, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto clip = Assets::load<AudioClip>("theme");
    ASSERT_TRUE(clip);
    // Lossy coding may alter sample values but not the length: one second must give exactly rate
    // frames.
    EXPECT_EQ(clip->samples(), rate);
    std::vector<float> back(clip->pcm().size());
    for (std::size_t i = 0; i < back.size(); ++i) back[i] = clip->pcm()[i] / 32768.0f;
    EXPECT_NEAR(measuredFrequency(back), 440.0, 0.5); // lossy, but the same tone
}

TEST_F(AudioClipTest, IsDecodedOnceAndSharedByEveryLoad) {
    writeSound(folder.sound("click.wav"), sine(1000, 0.1), 1);
    auto first = Assets::load<AudioClip>("click");
    ASSERT_TRUE(first);
    // The file is gone, yet a second load still has the clip: it comes from the cache, not
    // from decoding again.
    std::filesystem::remove(folder.sound("click.wav"));
    // The first clip is still held here, so this shows sharing while a clip is in use.
    auto second = Assets::load<AudioClip>("click");
    EXPECT_EQ(first.get(), second.get());
}

TEST_F(AudioClipTest, AMissingNameIsALoaderErrorNamingTheFolder) {
    std::string error;
    EXPECT_FALSE(Assets::load<AudioClip>("nope", &error));
    // Builds the expected folder from the asset root, since the message must match in full.
    const std::string folderName = (Assets::generatedRoot() / "sounds").string();
    EXPECT_EQ(error, "no audio clip named 'nope' in " + folderName + " (looked for nope.wav and nope.ogg)");
}

TEST_F(AudioClipTest, BadNamesAreRejected) {
    // With ok.wav present, "../sounds/ok" would lead to a real file if it were simply joined to
    // the folder. The refusal must therefore come from the name check, and its message differs
    // from the one for a missing clip.
    writeSound(folder.sound("ok.wav"), sine(440, 0.1), 1);
    for (std::string name : {"", "../sounds/ok", "/etc/passwd", "a\\b"}) {
        std::string error;
        EXPECT_FALSE(Assets::load<AudioClip>(name, &error)) << name;
        EXPECT_EQ(error, "bad audio clip name '" + name + "'");
    }
}

TEST_F(AudioClipTest, UnusableFilesAreErrorsNamingTheFile) {
    std::ofstream(folder.sound("junk.wav")) << "this is not a sound file";
    std::ofstream(folder.sound("noise.ogg")) << "OggS but nothing of a Vorbis stream after it";
    // 300 values in 3 channels make 100 whole frames, so the channel count is what gets refused.
    std::vector<float> three(300, 0.1f);
    writeSound(folder.sound("surround.wav"), three, 3);
    writeSound(folder.sound("empty.wav"), {}, 1);
    struct Case {
        std::string name;
        std::string expectedPart;
    };
    for (const Case& c : {Case{"junk", "junk.wav: cannot decode: "},
                          Case{"noise", "noise.ogg: cannot decode: not a readable Ogg Vorbis stream"},
                          Case{"surround", "surround.wav: 3 channels (1 or 2 are supported)"},
                          Case{"empty", "empty.wav: holds no samples"}}) {
        std::string error;
        EXPECT_FALSE(Assets::load<AudioClip>(c.name, &error)) << c.name;
        EXPECT_NE(error.find(folder.sound("").string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectedPart), std::string::npos) << error;
    }
}

TEST(AudioClipFromSamples, KeepsTheSamplesAndClipsOutOfRangeValues) {
    // Values are scaled by 32768 and clamped to the 16-bit range: 0.5 gives 16384, while 1.0 would
    // give 32768 and is held at 32767. NaN becomes 0. Eight values in two channels are 4 frames,
    // or 0.0005 s at 8000 Hz.
    auto clip = AudioClip::fromSamples("made", {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 3.0f, -3.0f, std::nanf("")}, 2, 8000);
    EXPECT_EQ(clip->name(), "made");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
    EXPECT_EQ(clip->pcm(), (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32768, 32767, -32768, 0}));
}

TEST(AudioClipFromSamples, RejectsUnusableInput) {
    struct Case {
        std::vector<float> samples;
        int channels;
        int frequency;
    };
    // Three values in 3 channels form a whole frame, so that case fails on the channel count,
    // whereas three values in 2 channels leave half a frame. The last two cases fall below and
    // above the accepted sample rates.
    for (const Case& c : {Case{{}, 1, 44100}, Case{{0.1f}, 0, 44100}, Case{{0.1f, 0.1f, 0.1f}, 3, 44100},
                          Case{{0.1f, 0.2f, 0.3f}, 2, 44100}, Case{{0.1f}, 1, 0}, Case{{0.1f}, 1, 500000}}) {
        EXPECT_THROW(AudioClip::fromSamples("bad", c.samples, c.channels, c.frequency), std::invalid_argument)
            << c.samples.size() << " samples, " << c.channels << " channels, " << c.frequency << " Hz";
    }
}

} // namespace
