// Tests of the asset generator: the shipped recipes (determinism, picture and sound sanity, loop
// seams), recipe validation messages, change-aware writing and the command line.
#include "AssetGen.h"
#include "RecipeReader.h"
#include "Sound.h"
#include "Texture.h"

#include <stb/stb_image.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Both folders these tests read come from build definitions, this one and GD_ASSETS_DIR in
// shipped(). The first holds the recipes, the second what an earlier generator run made from them,
// so the two must belong to the same build.
const fs::path kRecipes = GD_ASSET_RECIPES_DIR;

// Pixels are stored row by row from the top left, four bytes each in the order R, G, B, A. In a
// picture 64 wide, at(2, 1) starts at byte (1 * 64 + 2) * 4 = 264, and [3] of the result is that
// pixel's alpha. Nothing checks the range, so x and y must lie inside the picture.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// The last argument of 4 makes stb_image expand any stored colour type to RGBA, so tests can index
// alpha even in a grey or RGB file. comp receives the channel count found in the file and is not
// used. The pixels are copied out before the library's buffer is freed, and a failed decode
// throws, which gtest reports as a failed test.
Decoded decodePng(const std::vector<std::uint8_t>& bytes) {
    Decoded d;
    int comp = 0;
    unsigned char* px =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d.width, &d.height, &comp, 4);
    if (!px) throw std::runtime_error("not a PNG");
    d.rgba.assign(px, px + static_cast<std::size_t>(d.width) * d.height * 4);
    stbi_image_free(px);
    return d;
}

// An Ogg Vorbis file decoded (stb_vorbis, as the game decodes it).
struct Ogg {
    int channels = 0, sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// The decoder returns the number of samples per channel, or a negative value on failure, so the
// interleaved total is frames times channels. It allocates the output with malloc, which is why
// std::free releases it once the samples are copied.
Ogg decodeOgg(const std::vector<std::uint8_t>& bytes) {
    Ogg o;
    short* out = nullptr;
    int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &o.channels, &o.sampleRate, &out);
    if (frames < 0 || !out) throw std::runtime_error("not Ogg Vorbis");
    o.samples.assign(out, out + static_cast<std::size_t>(frames) * o.channels);
    std::free(out);
    return o;
}

// What the shipped recipes make, as the build's own run of the generator wrote it (every test
// runs in a process of its own, and generating the whole set again for each would cost more
// than the rest of the suite under the sanitizers); GenerationIsByteForByteRepeatable checks
// that a fresh run gives the same bytes.
const std::map<std::string, std::vector<std::uint8_t>>& shipped() {
    // The function-local static reads the files on the first call only, and later calls return the
    // same map. Keys have the form "textures/bg.png", the same as GeneratedFile::path, so the two
    // can be compared directly.
    static const auto files = [] {
        std::map<std::string, std::vector<std::uint8_t>> m;
        for (const char* folder : {"textures", "icons", "sounds"}) {
            // Every entry of the three folders goes into the map, whatever its extension, so a
            // stray file there makes the count in GenerationIsByteForByteRepeatable differ. A
            // folder that does not exist makes the iterator throw, and the test that called fails.
            for (const auto& entry : fs::directory_iterator(fs::path(GD_ASSETS_DIR) / folder)) {
                std::ifstream in(entry.path(), std::ios::binary);
                m[std::string(folder) + "/" + entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                                                   {}};
            }
        }
        return m;
    }();
    return files;
}

// Throws with the missing path instead of returning an empty vector, so a test fails naming the
// file rather than with a decoding error. The reference stays valid for the whole process because
// the map is static.
const std::vector<std::uint8_t>& shippedFile(const std::string& path) {
    auto it = shipped().find(path);
    if (it == shipped().end()) throw std::runtime_error("no generated file " + path);
    return it->second;
}

// Alpha on a circle of radius r around the picture centre at a clock angle (degrees clockwise
// from 12 o'clock).
int alphaAtClock(const Decoded& img, float radius, float degrees) {
    // Pixel i covers i to i + 1 and has its centre at i + 0.5, so the 0.5 taken off turns a
    // position into a pixel index. In a picture 128 wide and high, radius 46 at 0 degrees gives x
    // = lround(63.5) = 64 and y = lround(17.5) = 18. Sine goes to x and the negated cosine to y,
    // because 0 degrees points up and y grows downwards.
    float rad = degrees * 3.14159265f / 180.0f;
    int x = static_cast<int>(std::lround(img.width / 2.0f + std::sin(rad) * radius - 0.5f));
    int y = static_cast<int>(std::lround(img.height / 2.0f - std::cos(rad) * radius - 0.5f));
    return img.at(x, y)[3];
}

// A scratch folder with recipe files, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
    // The folder name joins suite, test and process id, so tests running side by side do not share
    // one. Names of parameterised tests contain '/', which would make nested folders of which
    // TearDown would remove only the innermost. A folder left under the same name by an earlier
    // process is emptied first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("gd_assetgen_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps the text byte for byte, and truncation lets a test replace a file that
    // writeMinimal has already written.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream out(dir_ / file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A valid pair of recipe files; either can be replaced by a test.
    void writeMinimal() const {
        // generateAssets loads both recipe files, so a test about one of them still needs the
        // other to be present and valid. This pair yields exactly two outputs, textures/dot.png
        // and sounds/blip.ogg, and the counts in the Writing tests rest on that.
        write(kTextureRecipeFile, R"({"textures": {"dot": {"size": [8, 8], "ops": [
            {"op": "circle", "center": [4, 4], "radius": 3, "fill": "#FF0000"}]}}})");
        write(kSoundRecipeFile, R"({"sounds": {"blip": {"layers": [
            {"wave": "sine", "freq": 440, "length": 0.01}]}}})");
    }
    fs::path dir_;
};

} // namespace

// ---- shipped recipes ---------------------------------------------------------------------------

TEST(ShippedAssets, GenerationIsByteForByteRepeatable) {
    auto again = generateAssets(kRecipes);
    // Equal counts together with the lookup of each path below mean that neither side has a file
    // the other lacks. The count has to be checked as well, since the loop walks only the new run
    // and would miss an extra file on disk.
    ASSERT_EQ(again.size(), shipped().size());
    for (const auto& f : again) {
        auto it = shipped().find(f.path);
        ASSERT_NE(it, shipped().end()) << f.path;
        // Comparing inside EXPECT_TRUE keeps a failure to one line with the path. EXPECT_EQ would
        // print the contents of both byte vectors.
        EXPECT_TRUE(it->second == f.bytes) << f.path << " differs between the build's run and this one";
    }
}

TEST(ShippedAssets, NamesTheGameLooksUpExist) {
    // Each name is looked up under its full key, such as "textures/logo.png". EXPECT rather than
    // ASSERT lets one run list every missing name. A name added to or dropped from the game's
    // lookups has to be changed here by hand.
    for (const char* name : {"bg",
                             "loading_indicator",
                             "timer_ring",
                             "super_flick_icon",
                             "slow_motion_icon",
                             "trail_default",
                             "trail_powerup",
                             "btn_free_video",
                             "btn_free_video_disabled",
                             "btn_leaderboard",
                             "btn_leaderboard_pressed",
                             "btn_sound_on",
                             "btn_sound_off",
                             "btn_help_on",
                             "btn_help_off",
                             "panel_revive",
                             "counter_3",
                             "counter_2",
                             "counter_1",
                             "counter_go",
                             "multiplier_x2",
                             "multiplier_x3",
                             "multiplier_x4",
                             "logo"})
        EXPECT_TRUE(shipped().count(std::string("textures/") + name + ".png")) << name;
    for (const char* colour : {"red", "blue", "white", "green", "pink"})
        EXPECT_TRUE(shipped().count(std::string("textures/splash_") + colour + ".png")) << colour;
    for (int points : {100, 150, 200, 250, 300, 350, 400, 450})
        EXPECT_TRUE(shipped().count("textures/score_" + std::to_string(points) + ".png")) << points;
    for (const char* name :
         {"click", "flick", "flick_black", "egg_crack", "popup", "multiplier", "powerup_collect", "super_flick",
          "countdown_beep", "game_over", "combo", "new_best", "music_menu", "music_game"})
        EXPECT_TRUE(shipped().count(std::string("sounds/") + name + ".ogg")) << name;
}

TEST(ShippedAssets, LoadingBackgroundIsOpaqueAndCoversTheDefaultScreen) {
    Decoded bg = decodePng(shippedFile("textures/bg.png"));
    EXPECT_GE(bg.width, 1280);
    EXPECT_GE(bg.height, 720);
    // Alpha is every fourth byte, starting at index 3. ASSERT stops at the first pixel that is not
    // opaque, where EXPECT could print a message for each of the 921,600 or more pixels.
    for (std::size_t i = 3; i < bg.rgba.size(); i += 4) ASSERT_EQ(bg.rgba[i], 255) << "pixel " << i / 4;
}

TEST(ShippedAssets, LoadingIndicatorIsARingWithAGapOnTransparent) {
    Decoded img = decodePng(shippedFile("textures/loading_indicator.png"));
    ASSERT_EQ(img.width, img.height);
    EXPECT_EQ(img.at(0, 0)[3], 0);
    EXPECT_EQ(img.at(img.width / 2, img.height / 2)[3], 0); // hole in the middle
    // Both samples lie on the same circle of radius 46, one 40 degrees before twelve o'clock and
    // one 5 degrees after it. If the recipe changes the ring's radius or turns its gap, these
    // numbers must follow. The limits of 200 and 80 leave room for soft ends.
    int head = alphaAtClock(img, 46, 320), gap = alphaAtClock(img, 46, 5);
    EXPECT_GT(head, 200);
    EXPECT_LT(gap, 80);
}

// The timer ring is shown with an alpha cut-off, so its alpha must fall steadily clockwise.
TEST(ShippedAssets, TimerRingAlphaFallsClockwiseFromTwelve) {
    Decoded img = decodePng(shippedFile("textures/timer_ring.png"));
    EXPECT_EQ(img.at(0, 0)[3], 0);
    EXPECT_EQ(img.at(img.width / 2, img.height / 2)[3], 0);
    // 256 is above any alpha, so the first sample passes whatever its value. The loop then takes
    // 15 samples, at 5, 30 and so on up to 355 degrees, each of which must be strictly lower than
    // the one before. A flat stretch therefore fails too.
    int previous = 256;
    for (float deg = 5.0f; deg < 360.0f; deg += 25.0f) {
        int a = alphaAtClock(img, 100, deg);
        EXPECT_LT(a, previous) << "at " << deg << " degrees";
        previous = a;
    }
    float rad = 100.0f;
    // This samples the band straight up from the centre and checks colour only, so the fade must
    // sit in the alpha channel while the RGB stays pure white.
    const std::uint8_t* p = img.at(img.width / 2, static_cast<int>(img.height / 2 - rad));
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
}

TEST(ShippedAssets, ButtonStatesKeepTheSizeAndTheDisabledOneIsFaded) {
    Decoded normal = decodePng(shippedFile("textures/btn_play.png"));
    Decoded pressed = decodePng(shippedFile("textures/btn_play_pressed.png"));
    Decoded disabled = decodePng(shippedFile("textures/btn_play_disabled.png"));
    EXPECT_EQ(pressed.width, normal.width);
    EXPECT_EQ(disabled.height, normal.height);
    // Sums two measures over the whole picture: total alpha, and colourfulness as the gap between
    // the highest and lowest channel, weighted by alpha. An opaque pixel of (200, 50, 50) adds 150
    // to the spread, the same pixel at alpha 51 adds 30, and a grey one adds nothing. The
    // weighting keeps the hidden colour of clear pixels out of the result.
    auto stats = [](const Decoded& d) {
        double alpha = 0, spread = 0;
        for (std::size_t i = 0; i < d.rgba.size(); i += 4) {
            alpha += d.rgba[i + 3];
            // Given a brace list, std::minmax returns its two results by value. The form taking
            // two arguments returns references, which would not outlive temporaries.
            auto [lo, hi] = std::minmax({d.rgba[i], d.rgba[i + 1], d.rgba[i + 2]});
            spread += (hi - lo) * d.rgba[i + 3] / 255.0;
        }
        return std::pair{alpha, spread};
    };
    auto [aN, sN] = stats(normal);
    auto [aD, sD] = stats(disabled);
    EXPECT_LT(aD, aN * 0.8); // see-through
    // Fading alone lowers the spread too, since it is weighted by alpha, but a button merely faded
    // to 70 percent would keep a ratio of 0.7 and fail here. The colour itself has to go as well.
    EXPECT_LT(sD, sN * 0.3); // nearly grey
    EXPECT_NE(pressed.rgba, normal.rgba);
}

// The application icon comes at the sizes desktops and browsers ask for, square, drawn at each size
// (not as a texture of the game): a rounded tile, opaque inside and clear in the corners.
TEST(ShippedAssets, TheIconComesAtEverySizeAsARoundedTile) {
    for (int side : {16, 22, 24, 32, 48, 64, 128, 192, 256, 512}) {
        SCOPED_TRACE(side);
        // The side is part of the file name, as generateAssets writes it for each entry of a
        // recipe's icon sizes. The picture must really have that size, so a single drawing saved
        // under several names does not pass.
        Decoded icon = decodePng(shippedFile("icons/gobbledorf_" + std::to_string(side) + ".png"));
        ASSERT_EQ(icon.width, side);
        ASSERT_EQ(icon.height, side);
        EXPECT_EQ(icon.at(0, 0)[3], 0);
        EXPECT_EQ(icon.at(side - 1, side - 1)[3], 0);
        EXPECT_EQ(icon.at(side / 2, side / 2)[3], 255);
        // A point near the top edge, halfway across, must already be opaque, so the tile has to
        // fill its square almost to the border. The point scales with the icon: row 2 at side 16
        // and row 52 at side 512.
        EXPECT_EQ(icon.at(side / 2, side / 10 + 1)[3], 255);
    }
    // generateAssets writes a recipe with icon sizes into the icons folder only, so the same
    // picture must not also turn up among the textures.
    EXPECT_FALSE(shipped().count("textures/gobbledorf.png"));
}

// Every sound is mono Ogg Vorbis at 44.1 kHz that decodes to exactly the rendered length (a loop
// keeps its bars) and stays close to what was rendered: the signal above the coding noise.
TEST(ShippedAssets, EverySoundIsOggVorbisOfTheRenderedLengthAndCloseToIt) {
    // The recipes serve as the reference: each is rendered again here to get the samples before
    // coding, which are then compared with the decoded file. Without the check for an empty list
    // the loop would run zero times and the test would pass with nothing examined.
    auto sounds = loadSoundRecipes((kRecipes / kSoundRecipeFile).string());
    ASSERT_FALSE(sounds.empty());
    for (const auto& recipe : sounds) {
        SCOPED_TRACE(recipe.name);
        const auto& bytes = shippedFile("sounds/" + recipe.name + ".ogg");
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS");
        Ogg o = decodeOgg(bytes);
        EXPECT_EQ(o.channels, 1);
        EXPECT_EQ(o.sampleRate, 44100);
        auto pcm = renderSound(recipe);
        // This has to be an ASSERT, because the loop below indexes both buffers with one counter
        // and would read past the shorter one.
        ASSERT_EQ(o.samples.size(), pcm.size());
        // Signal and noise are sums of squares over the whole sound, the noise being the
        // difference between decoded and rendered samples. They are kept as doubles because a
        // single square can reach about 1.07e9, and two or three such values already overflow a
        // 32-bit int.
        double signal = 0, noise = 0;
        int peak = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            signal += static_cast<double>(pcm[i]) * pcm[i];
            const double d = static_cast<double>(o.samples[i]) - pcm[i];
            noise += d * d;
            peak = std::max(peak, std::abs(static_cast<int>(o.samples[i])));
        }
        // The peak must pass roughly a quarter of the 16-bit range, so a nearly silent file fails
        // even if it was coded faithfully.
        EXPECT_GT(peak, 8000);
        // More than 10 dB means the noise holds less than a tenth of the signal's energy: a ratio
        // of 25 gives about 14 dB and passes, a ratio of 8 gives about 9 dB and fails. Raising the
        // noise to at least 1 avoids a division by zero when the decoded samples match exactly.
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 10.0) << "signal to coding noise, dB";
    }
}

TEST(ShippedAssets, EffectsStartAndEndInSilence) {
    auto sounds = loadSoundRecipes((kRecipes / kSoundRecipeFile).string());
    for (const auto& s : sounds) {
        // Loops are left out because they run on from the last sample to the first and need not be
        // silent there. MusicLoopsLastWholeBarsAndWrapWithoutAClick checks their ends instead.
        if (s.loop) continue;
        SCOPED_TRACE(s.name);
        auto pcm = renderSound(s);
        ASSERT_FALSE(pcm.empty());
        // A sound that begins or stops away from zero is heard as a click. The limit of 64 is
        // about 0.2 percent of the 16-bit range, so a tiny remainder of a fade still passes.
        EXPECT_LE(std::abs(pcm.front()), 64);
        EXPECT_LE(std::abs(pcm.back()), 64);
    }
}

// A loop lasts an exact number of beats and its last sample runs smoothly into its first.
TEST(ShippedAssets, MusicLoopsLastWholeBarsAndWrapWithoutAClick) {
    auto sounds = loadSoundRecipes((kRecipes / kSoundRecipeFile).string());
    int loops = 0;
    for (const auto& s : sounds) {
        if (!s.loop) continue;
        ++loops;
        SCOPED_TRACE(s.name);
        auto pcm = renderSound(s);
        auto beats = static_cast<double>(s.loopBeats);
        // The length is beats times seconds per beat times sample rate, rounded to a whole sample.
        // At tempo 120, 16 beats last 8 seconds, or 352,800 samples at 44,100 Hz. That is just the
        // shortest loop the next two lines accept, the longest being 16 seconds.
        EXPECT_EQ(pcm.size(), static_cast<std::size_t>(std::llround(beats * 60.0 / s.tempo * s.sampleRate)));
        EXPECT_GE(pcm.size(), 8u * 44100u);
        EXPECT_LE(pcm.size(), 16u * 44100u);
        std::size_t n = pcm.size();
        // The step across the wrap is judged against the steps right beside it, because a loud or
        // high tone moves far between samples anyway. With neighbouring steps of 300 and 250, the
        // wrap may jump by 2 * 300 + 64 = 664. The constant 64 keeps the limit usable where the
        // wave is almost flat.
        int seam = std::abs(pcm[0] - pcm[n - 1]);
        int before = std::abs(pcm[n - 1] - pcm[n - 2]), after = std::abs(pcm[1] - pcm[0]);
        EXPECT_LE(seam, 2 * std::max(before, after) + 64) << "jump of " << seam << " at the wrap";
    }
    // The count also proves that the checks above ran at all. A recipe file with another number of
    // loops needs a new value here.
    EXPECT_EQ(loops, 2);
}

// ---- rendering behaviours -----------------------------------------------------------------------

class Rendering : public ScratchDir {
protected:
    // Puts the given ops into a recipe file with a single texture and takes the full route through
    // reading, rendering, coding and decoding, so tests see what a generated file would hold. The
    // text goes inside the ops array, so several ops must be separated by commas. The null state
    // renders the plain texture.
    Decoded renderOne(const std::string& ops, int w, int h) {
        write(kTextureRecipeFile, R"({"textures": {"t": {"size": [)" + std::to_string(w) + ", " + std::to_string(h) +
                                      R"(], "ops": [)" + ops + "]}}}");
        auto recipes = loadTextureRecipes((dir_ / kTextureRecipeFile).string());
        return decodePng(encodePng(renderTexture(recipes.at(0), nullptr)));
    }
};

TEST_F(Rendering, OverlappingPartsOfOneShapeLeaveNoSeam) {
    // The two bars of "plus" cross; where a pixel lies on the edge of one bar but deep inside the
    // other, coverage must be full, or a faint line shows through the cross. The centre is off the
    // pixel grid so that bar edges fall inside pixels.
    Decoded img =
        renderOne(R"({"op": "glyph", "name": "plus", "center": [32.3, 32.3], "size": 64, "fill": "#FFFFFF"})", 64, 64);
    // Pixel column 32 covers 32.0 to 33.0 and so holds the centre at 32.3, as row 32 does for the
    // next loop. Walking 8 pixels to either side along one bar passes the place where the other
    // bar's edges cross it.
    for (int y = 24; y <= 40; ++y) EXPECT_EQ(img.at(32, y)[3], 255) << "row " << y;
    for (int x = 24; x <= 40; ++x) EXPECT_EQ(img.at(x, 32)[3], 255) << "column " << x;
}

TEST_F(Rendering, OutlineWithoutFillIsOnlyABand) {
    Decoded img = renderOne(
        R"({"op": "circle", "center": [32, 32], "radius": 20, "outline": {"width": 4, "color": "#000000"}})", 64, 64);
    EXPECT_EQ(img.at(32, 32)[3], 0);
    // The band lies outside the radius, from 20 to 24 pixels from the centre. Pixel 54 spans 22 to
    // 23 and is fully covered, while pixel 58 starts at 26 and is clear. A band centred on the
    // edge would end at 22 and fail the middle check.
    EXPECT_EQ(img.at(32 + 22, 32)[3], 255);
    EXPECT_EQ(img.at(32 + 26, 32)[3], 0);
}

TEST_F(Rendering, EdgesAreAntiAliased) {
    Decoded img = renderOne(R"({"op": "circle", "center": [32, 32], "radius": 20.5, "fill": "#FFFFFF"})", 64, 64);
    // Counting partly covered pixels alone would accept a rim drawn in one fixed half-tone. The
    // set of distinct alpha values demands that coverage is graded as the edge cuts pixels at
    // different places.
    std::set<int> levels;
    int partial = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) {
        int a = img.rgba[i];
        if (a > 0 && a < 255) {
            ++partial;
            levels.insert(a);
        }
    }
    EXPECT_GT(partial, 60) << "the rim of the circle should be partly covered pixels";
    EXPECT_GT(levels.size(), 10u);
}

TEST_F(Rendering, LoopNoteHeldAcrossTheEndWrapsToTheStart) {
    // One long note starts half-way through bar 2 and is still sounding when the loop ends.
    write(kSoundRecipeFile,
          R"({"instruments": {"organ": {"layers": [{"wave": "sine", "envelope": {"attack": 0.01,
        "decay": 0.01, "sustain": 1, "release": 0.5}}]}},
        "sounds": {"loop": {"tempo": 120, "loop": {"bars": 2, "beatsPerBar": 4},
        "tracks": [{"instrument": "organ", "hold": 1, "notes": "r:6 A4:2"}]}}})");
    auto s = loadSoundRecipes((dir_ / kSoundRecipeFile).string()).at(0);
    auto pcm = renderSound(s);
    // At tempo 120 a beat lasts half a second, so 2 bars of 4 beats make 4 seconds. The rest fills
    // 6 beats and the note the last 2, so its 0.5 second release falls entirely past the end. The
    // length must stay at 4 seconds, with the tail folded back rather than appended.
    ASSERT_EQ(pcm.size(), 4u * 44100u);
    // Nothing starts at 0, so the start holds the note's release tail.
    int early = 0;
    // A4 is 440 Hz, about 100 samples per cycle at 44,100 Hz, so 200 samples hold two full cycles
    // and are sure to include a crest. A renderer that cut the note off at the loop's end would
    // leave silence here.
    for (std::size_t i = 0; i < 200; ++i) early = std::max(early, std::abs(static_cast<int>(pcm[i])));
    EXPECT_GT(early, 10000);
    std::size_t n = pcm.size();
    int seam = std::abs(pcm[0] - pcm[n - 1]);
    EXPECT_LE(seam, 2 * std::max(std::abs(pcm[1] - pcm[0]), std::abs(pcm[n - 1] - pcm[n - 2])) + 64);
}

// A picture comes back from its PNG pixel for pixel, stored in the smallest colour type that holds
// it: grey, grey and alpha, RGB, or RGBA.
TEST(Png, KeepsEveryPixelInTheSmallestColourType) {
    // grey and opaque steer how the test picture is built, and colourType is what the encoder must
    // then choose by looking at the pixels. The four cases cover each combination of the two
    // flags.
    struct Case {
        const char* label;
        bool grey, opaque;
        int colourType; // as PNG numbers them
    };
    for (const Case& c : {Case{"grey", true, true, 0}, Case{"grey and alpha", true, false, 4},
                          Case{"rgb", false, true, 2}, Case{"rgba", false, false, 6}}) {
        SCOPED_TRACE(c.label);
        Image img;
        img.width = 37; // odd sizes, so that rows and filters do not line up with anything
        img.height = 23;
        std::uint32_t seed = 7;
        // A linear congruential generator with a fixed seed gives the same picture on every
        // platform, as unsigned arithmetic wraps at 32 bits by definition. The top byte is taken
        // because the low bits of such a generator repeat after short periods.
        auto next = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24); };
        for (int i = 0; i < img.width * img.height; ++i) {
            // Smooth areas (which the filters predict) beside noise (which they cannot).
            const std::uint8_t base = i % 3 == 0 ? next() : static_cast<std::uint8_t>(i);
            // A grey pixel repeats one value in all three channels, which is what allows the
            // encoder to drop to a single channel. In the colour cases green is noise and blue is
            // half of red, so the channels differ and grey storage would lose data.
            const std::uint8_t g = c.grey ? base : next(), b = c.grey ? base : static_cast<std::uint8_t>(base / 2);
            img.rgba.insert(img.rgba.end(), {base, g, b, c.opaque ? std::uint8_t{255} : next()});
        }
        std::vector<std::uint8_t> png = encodePng(img);
        ASSERT_GT(png.size(), 26u);
        // The colour type follows the 8-byte signature, the header chunk's length and type of 4
        // bytes each, width and height of 4 bytes each, and one byte of bit depth: 8 + 8 + 8 + 1 =
        // 25. The size check above keeps this index inside the file.
        EXPECT_EQ(png[25], c.colourType);
        Decoded back = decodePng(png);
        EXPECT_EQ(back.width, img.width);
        EXPECT_EQ(back.height, img.height);
        EXPECT_TRUE(back.rgba == img.rgba);
    }
}

// ---- validation ---------------------------------------------------------------------------------

struct BadRecipe {
    // The label also becomes the last part of the test's name, so it must be unique in the table
    // and use letters and digits only.
    const char* label;
    bool sounds; // which file the case replaces
    // The full text of the replaced file, not a fragment to be merged into the valid one.
    const char* json;
    // Compared for equality, unlike the fragment below, which only has to occur somewhere in the
    // message. An empty string stands for the document as a whole, as for text that is not JSON.
    const char* path;     // JSON path the message must name
    const char* fragment; // part of the message
};

// GoogleTest finds this overload through the parameter's namespace, so it must stay beside
// BadRecipe. Failures then show the label instead of a dump of the struct.
void PrintTo(const BadRecipe& c, std::ostream* os) { *os << c.label; }

class BadRecipes : public ScratchDir, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(BadRecipes, AreRejectedWithFileAndPath) {
    const BadRecipe& c = GetParam();
    // The valid pair is written first and one file is then overwritten, so the case's own file is
    // the only source of errors. This matters most for the sound cases, because generateAssets
    // reads the textures first and would stop there.
    writeMinimal();
    const char* file = c.sounds ? kSoundRecipeFile : kTextureRecipeFile;
    write(file, c.json);
    std::string filePath = (dir_ / file).string();
    try {
        generateAssets(dir_);
        // Reached only if nothing was thrown. An exception of any type other than RecipeError is
        // not caught here and fails the test by itself.
        FAIL() << "accepted";
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.file(), filePath);
        EXPECT_EQ(e.path(), c.path);
        EXPECT_NE(e.message().find(c.fragment), std::string::npos) << e.what();
        // rfind with position 0 can only match at the start, so this tests for a prefix. The
        // message reads file, path and text separated by ": ", with an empty path shown as "/".
        // For an unknown top-level field it begins with the file name followed by ": /colours: ".
        EXPECT_EQ(std::string(e.what()).rfind(filePath + ": " + (e.path().empty() ? "/" : e.path()) + ": ", 0), 0u)
            << e.what();
    }
    // The command line reports the same in one line and exits with 2.
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({dir_.string(), (dir_ / "out").string()}, out, err), 2);
    std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(filePath), std::string::npos) << text;
    // Recipes are read in full before writeAssets is called, so a bad one must leave the output
    // folder untouched. Files of an earlier good run would survive it.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "textures")) << "wrote assets despite the error";
}

// The body must be a string literal, since it is joined to its neighbours by literal
// concatenation. Being a raw string it is a single token, so the commas in its JSON do not split
// the macro argument. The texture is always "a" with one op, hence paths starting with
// /textures/a/ops/0.
#define TEX(body) R"({"textures": {"a": {"size": [8, 8], "ops": [)" body "]}}}"
// Here the body is the complete object of the sound "s", so its fields appear directly under
// /sounds/s.
#define SND(body) R"({"sounds": {"s": )" body "}}"

// Some cases fix the order of checks: the misspelt "radious" must be reported as a missing
// "radius" on the op, not as an unknown field. Others rest on arithmetic: "C4:4 D4:1" needs 5
// beats in a loop of 4, and a layer starting at 2.5 seconds comes after a loop of 4 beats at tempo
// 120, which ends at 2. An error inside a macro gives the path within the macro and names the
// place of use in its message.
INSTANTIATE_TEST_SUITE_P(
    Table, BadRecipes,
    ::testing::Values(
        BadRecipe{"NotJson", false, R"({"textures": )", "", "not valid JSON"},
        BadRecipe{"UnknownTopLevel", false, R"({"textures": {}, "colours": {}})", "/colours", "unknown field"},
        BadRecipe{"UnknownOp", false, TEX(R"({"op": "blob", "fill": "#FFFFFF"})"), "/textures/a/ops/0/op",
                  "unknown op \"blob\""},
        BadRecipe{"MisspeltField", false, TEX(R"({"op": "circle", "center": [4, 4], "radious": 3, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0", "missing \"radius\""},
        BadRecipe{"ExtraField", false,
                  TEX(R"({"op": "circle", "center": [4, 4], "radius": 3, "size": 2, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0/size", "unknown field"},
        BadRecipe{"NegativeRadius", false,
                  TEX(R"({"op": "circle", "center": [4, 4], "radius": -3, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0/radius", "positive"},
        BadRecipe{"PointOfThree", false,
                  TEX(R"({"op": "circle", "center": [4, 4, 0], "radius": 3, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0/center", "exactly 2"},
        BadRecipe{"BadHex", false, TEX(R"({"op": "circle", "center": [4, 4], "radius": 3, "fill": "#12345"})"),
                  "/textures/a/ops/0/fill", "#RRGGBB"},
        BadRecipe{"UnknownColour", false, TEX(R"({"op": "circle", "center": [4, 4], "radius": 3, "fill": "teal"})"),
                  "/textures/a/ops/0/fill", "unknown colour \"teal\""},
        BadRecipe{"OpacityOutOfRange", false,
                  TEX(R"({"op": "circle", "center": [4, 4], "radius": 3, "fill": "#FFFFFF@2"})"),
                  "/textures/a/ops/0/fill", "opacity"},
        BadRecipe{"DrawsNothing", false, TEX(R"({"op": "circle", "center": [4, 4], "radius": 3})"), "/textures/a/ops/0",
                  "draws nothing"},
        BadRecipe{"UnknownGlyph", false,
                  TEX(R"({"op": "glyph", "name": "rocket", "center": [4, 4], "size": 8, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0/name", "unknown glyph \"rocket\""},
        BadRecipe{"CharacterNotInFont", false,
                  TEX(R"({"op": "text", "text": "A#", "center": [4, 4], "height": 6, "stroke": 1, "fill": "#FFFFFF"})"),
                  "/textures/a/ops/0/text", "no character '#'"},
        BadRecipe{
            "RingArcBackwards", false,
            TEX(R"({"op": "ring", "center": [4, 4], "radius": 3, "width": 1, "from": 90, "to": 45, "fill": "#FFFFFF"})"),
            "/textures/a/ops/0/to", "after \"from\""},
        BadRecipe{
            "GradientStopsOutOfOrder", false,
            TEX(R"({"op": "fill", "fill": {"type": "linear", "from": [0, 0], "to": [8, 0], "stops": [[0.5, "#FFFFFF"], [0.2, "#000000"]]}})"),
            "/textures/a/ops/0/fill/stops/1/0", "increasing"},
        BadRecipe{"SizeNotInteger", false,
                  R"({"textures": {"a": {"size": [8.5, 8], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
                  "/textures/a/size/0", "integer"},
        BadRecipe{
            "UnknownState", false,
            R"({"textures": {"a": {"size": [8, 8], "states": ["hover"], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
            "/textures/a/states/0", "unknown state \"hover\""},
        BadRecipe{"StateOutputClashes", false,
                  R"({"states": {"pressed": {"shade": 0.8}}, "textures": {
                      "a_pressed": {"size": [8, 8], "ops": [{"op": "fill", "fill": "#FFFFFF"}]},
                      "a": {"size": [8, 8], "states": ["pressed"], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
                  "/textures/a", "\"a_pressed\" is made twice"},
        BadRecipe{"IconNotSquare", false,
                  R"({"textures": {"a": {"size": [16, 8], "icon": [16], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
                  "/textures/a/size", "an icon is square"},
        BadRecipe{
            "IconSizeTwice", false,
            R"({"textures": {"a": {"size": [8, 8], "icon": [16, 32, 16], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
            "/textures/a/icon/2", "listed twice"},
        BadRecipe{"IconTooSmall", false,
                  R"({"textures": {"a": {"size": [8, 8], "icon": [4], "ops": [{"op": "fill", "fill": "#FFFFFF"}]}}})",
                  "/textures/a/icon/0", "integer"},
        BadRecipe{"MacroUnknownParameter", false,
                  R"({"macros": {"m": {"params": {"c": null}, "ops": [{"op": "fill", "fill": "$c"}]}},
                      "textures": {"a": {"size": [8, 8], "ops": [{"op": "use", "macro": "m", "c": "#FFFFFF", "k": 1}]}}})",
                  "/textures/a/ops/0/k", "no parameter \"k\""},
        BadRecipe{"MacroMissingParameter", false,
                  R"({"macros": {"m": {"params": {"c": null}, "ops": [{"op": "fill", "fill": "$c"}]}},
                      "textures": {"a": {"size": [8, 8], "ops": [{"op": "use", "macro": "m"}]}}})",
                  "/textures/a/ops/0", "needs parameter \"c\""},
        BadRecipe{
            "ErrorInsideMacroNamesBothPlaces", false,
            R"({"macros": {"m": {"params": {"c": null}, "ops": [{"op": "circle", "center": [4, 4], "radius": 0, "fill": "$c"}]}},
                      "textures": {"a": {"size": [8, 8], "ops": [{"op": "use", "macro": "m", "c": "#FFFFFF"}]}}})",
            "/macros/m/ops/0/radius", "used at /textures/a/ops/0"},
        BadRecipe{"UnknownWave", true, SND(R"({"layers": [{"wave": "pulse", "freq": 440, "length": 0.1}]})"),
                  "/sounds/s/layers/0/wave", "unknown wave \"pulse\""},
        BadRecipe{"LayerWithoutLength", true, SND(R"({"layers": [{"wave": "sine", "freq": 440}]})"),
                  "/sounds/s/layers/0", "missing \"length\""},
        BadRecipe{"EnvelopeTypo", true,
                  SND(R"({"layers": [{"wave": "sine", "freq": 440, "length": 0.1, "envelope": {"atack": 0.1}}]})"),
                  "/sounds/s/layers/0/envelope/atack", "unknown field"},
        BadRecipe{
            "FilterAboveNyquist", true,
            SND(R"({"layers": [{"wave": "noise", "length": 0.1, "filter": {"type": "lowpass", "cutoff": 30000}}]})"),
            "/sounds/s/layers/0/filter/cutoff", "from 10 to"},
        BadRecipe{"UnknownInstrument", true,
                  SND(R"({"tempo": 120, "tracks": [{"instrument": "harp", "notes": "C4:1"}]})"),
                  "/sounds/s/tracks/0/instrument", "unknown instrument \"harp\""},
        BadRecipe{"BadNoteName", true,
                  R"({"instruments": {"i": {"layers": [{"wave": "sine"}]}},
                      "sounds": {"s": {"tempo": 120, "tracks": [{"instrument": "i", "notes": "C4:1 H4:1"}]}}})",
                  "/sounds/s/tracks/0/notes", "token 2 \"H4:1\": unknown note name \"H4\""},
        BadRecipe{"NotesPastTheLoop", true,
                  R"({"instruments": {"i": {"layers": [{"wave": "sine"}]}},
                      "sounds": {"s": {"tempo": 120, "loop": {"bars": 1, "beatsPerBar": 4},
                                       "tracks": [{"instrument": "i", "notes": "C4:4 D4:1"}]}}})",
                  "/sounds/s/tracks/0/notes", "past the loop's 4 beats"},
        BadRecipe{
            "LoopWithoutTempo", true,
            SND(R"({"loop": {"bars": 1, "beatsPerBar": 4}, "layers": [{"wave": "sine", "freq": 1, "length": 1}]})"),
            "/sounds/s/loop", "needs \"tempo\""},
        BadRecipe{"LayerAfterTheLoop", true, SND(R"({"tempo": 120, "loop": {"bars": 1, "beatsPerBar": 4},
                          "layers": [{"wave": "sine", "freq": 440, "start": 2.5, "length": 0.1}]})"),
                  "/sounds/s/layers/0", "after the loop ends"},
        BadRecipe{"RatioOnFixedPitch", true,
                  R"({"instruments": {"i": {"layers": [{"wave": "sine", "freq": 100, "ratio": 2}]}}, "sounds": {}})",
                  "/instruments/i/layers/0/ratio", "fixed pitch"}),
    [](const ::testing::TestParamInfo<BadRecipe>& test) { return std::string(test.param.label); });

// ---- writing and the command line ---------------------------------------------------------------

using Writing = ScratchDir;

TEST_F(Writing, LeavesIdenticalFilesAloneAndRewritesChangedOnes) {
    writeMinimal();
    fs::path out = dir_ / "out";
    auto files = generateAssets(dir_);
    WriteReport first = writeAssets(files, out);
    EXPECT_EQ(first.written, 2);
    EXPECT_TRUE(fs::exists(out / "textures" / "dot.png"));
    EXPECT_TRUE(fs::exists(out / "sounds" / "blip.ogg"));

    // The assets are generated anew instead of reusing the first list, so an unchanged count of 2
    // also needs generation to be repeatable.
    WriteReport second = writeAssets(generateAssets(dir_), out);
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(second.unchanged, 2);

    { std::ofstream(out / "textures" / "dot.png", std::ios::trunc) << "damaged"; }
    // The damaged file is 7 bytes long, so the size comparison in writeAssets already tells it
    // apart. Only that file is rewritten, and the sound stays as it was.
    WriteReport third = writeAssets(generateAssets(dir_), out);
    EXPECT_EQ(third.written, 1);
    std::ifstream in(out / "textures" / "dot.png", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto dot = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.path == "textures/dot.png"; });
    ASSERT_NE(dot, files.end());
    EXPECT_TRUE(bytes == dot->bytes);
    EXPECT_EQ(decodePng(bytes).width, 8);
}

TEST_F(Writing, RemovesStaleGeneratedFilesOnly) {
    writeMinimal();
    fs::path out = dir_ / "out";
    fs::create_directories(out / "textures");
    { std::ofstream(out / "textures" / "old_button.png") << "x"; }
    { std::ofstream(out / "textures" / "notes.txt") << "keep"; }
    // A sound of an earlier build, written as WAV: the game would still find it first.
    fs::create_directories(out / "sounds");
    { std::ofstream(out / "sounds" / "blip.wav") << "x"; }
    // The two files removed are old_button.png and blip.wav. The text file stays because its
    // extension is not one the clean-up looks at, and the freshly written dot.png and blip.ogg
    // stay because they belong to the current set.
    WriteReport r = writeAssets(generateAssets(dir_), out);
    EXPECT_EQ(r.removed, 2);
    EXPECT_FALSE(fs::exists(out / "textures" / "old_button.png"));
    EXPECT_FALSE(fs::exists(out / "sounds" / "blip.wav"));
    EXPECT_TRUE(fs::exists(out / "textures" / "notes.txt"));
}

TEST_F(Writing, CommandLineExitCodes) {
    writeMinimal();
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({}, out, err), 2);
    EXPECT_NE(err.str().find("usage"), std::string::npos);
    EXPECT_EQ(runCommandLine({dir_.string()}, out, err), 2);
    // A folder without recipes counts as a recipe error, so it gives 2 like wrong usage, and not 1
    // as other failures do.
    EXPECT_EQ(runCommandLine({(dir_ / "missing").string(), (dir_ / "out").string()}, out, err), 2);
    EXPECT_NE(err.str().find("cannot be read"), std::string::npos);

    // The stream still holds the messages of the three failed calls. Without clearing it, the
    // check that a successful run prints no error could not hold.
    err.str("");
    EXPECT_EQ(runCommandLine({dir_.string(), (dir_ / "out").string()}, out, err), 0) << err.str();
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(fs::exists(dir_ / "out" / "sounds" / "blip.ogg"));

    fs::path sheet = dir_ / "sheet.png";
    EXPECT_EQ(runCommandLine({"--contact-sheet", sheet.string(), dir_.string()}, out, err), 0) << err.str();
    std::ifstream in(sheet, std::ios::binary);
    Decoded d = decodePng({std::istreambuf_iterator<char>(in), {}});
    // The sheet always has ten columns, so even with one 8-pixel texture it is 10 * (168 + 8) + 8
    // = 1768 pixels wide. The check only has to tell it from the bare texture.
    EXPECT_GT(d.width, 8);
}
