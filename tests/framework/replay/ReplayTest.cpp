// Replay files: what is written reads back exactly, and every malformed or hostile file is
// refused with a message that says where and what.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/replay/Replay.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::InputEvent;
using engine::InputSource;
using engine::KeyCode;
using engine::PointerPhase;

// A run that sets each kind of line format 2 can hold, with many values on the edge of what the
// reader takes. Other tests write it, cut it short or count its events, so a change here also
// moves their numbers.
gd::Replay sample() {
    gd::Replay r;
    r.program = "0.1.0";
    r.contentDigest = std::string(64, 'a');
    // The largest 64-bit unsigned value; one more, 18446744073709551616, is refused in the table
    // of bad files.
    r.seed = 18446744073709551615ull;
    // 1/60 has no exact binary form, so it reads back the same only if enough digits are written.
    r.step = 1.0f / 60.0f;
    r.width = 1280;
    r.height = 720;
    r.firstScene = "Loading";
    r.clockStartMs = 1798199784257;
    r.autoplay = true;
    InputEvent down;
    down.kind = InputEvent::Kind::Pointer;
    down.source = InputSource::Mouse;
    down.phase = PointerPhase::Down;
    down.position = {0.1f, 719.99994f};
    down.frame = 3;
    // Copied from `down`, so kind and source match and only the phase and position differ.
    InputEvent up = down;
    up.phase = PointerPhase::Up;
    // The next float above 640, about 640.00006: printed with six significant digits it would read
    // back as 640. 1e-7 does the same for very small values.
    up.position = {std::nextafter(640.0f, 1e9f), 1e-7f};
    // The same frame as the press, so the order of two events within one frame has to survive as
    // well.
    up.frame = 3;
    InputEvent key;
    key.kind = InputEvent::Kind::Key;
    key.source = InputSource::Keyboard;
    key.key = KeyCode::Escape;
    key.keyDown = true;
    key.frame = 9;
    InputEvent cancel;
    cancel.kind = InputEvent::Kind::PointerCancel;
    cancel.source = InputSource::Window;
    cancel.frame = 9;
    // Frames run 3, 3, 9, 9. They may repeat but not fall, as the reader refuses events that go
    // back in time.
    r.events = {down, up, key, cancel};
    r.player = "0123456789abcdef";
    r.run = "00000000000000ff";
    // A real leap day, so the date check has to know leap years.
    r.challenge = "2028-02-29";
    // 1000 is the highest super flick count the reader takes, and the order matters: "Help" before
    // "SuperFlick" is refused.
    r.prefs = {{"SuperFlick", 1000}, {"Help", 1}};
    // 16384 and 16 are the largest and smallest sides accepted; 16385 and 15 are refused further
    // down. The last resize falls on the end frame, after all input.
    r.resizes = {{1, 800, 600}, {9, 16384, 16}, {10, 1280, 720}};
    // Must be no lower than the last event or resize, here the resize at frame 10, or the file
    // would not read back.
    r.frames = 10;
    return r;
}

const std::string kHeader = "gobbledorf-replay 1\nprogram 0.1.0\ncontent " + std::string(64, '0') +
                            "\nseed 5\nstep 0.016666668\nsize 1280 720\nscene Loading\nclock 0\nautoplay 0\n";
// The same header in format 2.
const std::string kHeader2 = "gobbledorf-replay 2" + kHeader.substr(kHeader.find('\n'));

// kHeader with the line starting `key` replaced by `line`.
std::string withHeaderLine(const std::string& key, const std::string& line) {
    // The newline before the key and the space after it make the match a whole first word of a
    // line; the + 1 steps past that newline. `key` must be in the header: a failed search gives
    // npos, and npos + 1 is 0, which would replace the first line instead.
    std::size_t at = kHeader2.find("\n" + key + " ") + 1;
    return kHeader2.substr(0, at) + line + "\n" + kHeader2.substr(kHeader2.find('\n', at) + 1);
}

} // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackBitForBit) {
    gd::Replay r = sample();
    gd::ReplayRead read = gd::parseReplay(gd::writeReplay(r));
    // Stops the test here on an error, because the next line dereferences the optional result.
    ASSERT_EQ(read.error, "");
    const gd::Replay& back = *read.replay;
    EXPECT_EQ(back.program, r.program);
    EXPECT_EQ(back.contentDigest, r.contentDigest);
    EXPECT_EQ(back.seed, r.seed);
    // Compares the bytes of the float, so a value that is merely close does not pass.
    EXPECT_EQ(std::memcmp(&back.step, &r.step, sizeof(float)), 0);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 720);
    EXPECT_EQ(back.firstScene, "Loading");
    EXPECT_EQ(back.clockStartMs, r.clockStartMs);
    EXPECT_TRUE(back.autoplay);
    EXPECT_EQ(back.frames, 10);
    // sample() sets no version; the 2 comes from the format the writer uses.
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.player, r.player);
    EXPECT_EQ(back.run, r.run);
    EXPECT_EQ(back.challenge, r.challenge);
    ASSERT_EQ(back.prefs.size(), 2u);
    EXPECT_EQ(back.prefs[0].key, "SuperFlick");
    EXPECT_EQ(back.prefs[0].value, 1000);
    EXPECT_EQ(back.prefs[1].key, "Help");
    ASSERT_EQ(back.resizes.size(), 3u);
    for (std::size_t i = 0; i < r.resizes.size(); ++i) {
        EXPECT_EQ(back.resizes[i].frame, r.resizes[i].frame) << i;
        EXPECT_EQ(back.resizes[i].width, r.resizes[i].width) << i;
        EXPECT_EQ(back.resizes[i].height, r.resizes[i].height) << i;
    }
    // A resize goes before the input of its frame; one at the end frame still comes before "end".
    const std::string text = gd::writeReplay(r);
    // Both lines belong to frame 9. If the resize line were missing, find() would give npos, the
    // largest value, and the check would fail too.
    EXPECT_LT(text.find("s 9 16384 16\n"), text.find("k 9 k 1 1\n"));
    // One search string spanning both lines proves that nothing stands between them.
    EXPECT_NE(text.find("s 10 1280 720\nend 10\n"), std::string::npos);
    ASSERT_EQ(back.events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        // All fields are compared for each kind, even those it does not use: the phase of the key
        // event must come back with the value it had by default.
        const InputEvent &a = r.events[i], &b = back.events[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.source, b.source) << i;
        EXPECT_EQ(a.frame, b.frame) << i;
        EXPECT_EQ(a.phase, b.phase) << i;
        EXPECT_EQ(a.key, b.key) << i;
        EXPECT_EQ(a.keyDown, b.keyDown) << i;
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << i;
    }
}

TEST(ReplayFile, CorruptTruncatedAndHostileFilesAreRefusedWithAClearError) {
    // Besides the table, this text is cut at every length at the end of the test. Even the longest
    // cut, which lacks just the final newline, has to be refused.
    const std::string good = gd::writeReplay(sample());
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "not a replay file"},
        {"another format version", "gobbledorf-replay 3\n", "format version 3 is not 1 or 2"},
        {"cut off in the header", kHeader.substr(0, 40), "the file is cut off after line 2"},
        {"cut off in the middle of an event", good.substr(0, good.size() - 12), "the file is cut off after line"},
        {"no end line", kHeader + "p 1 m d 1 2\n", "ends before its \"end <frames>\" line"},
        {"short digest", "gobbledorf-replay 1\nprogram 0.1.0\ncontent abc\n", "line 3: expected \"content"},
        {"upper-case digest", "gobbledorf-replay 1\nprogram x\ncontent " + std::string(64, 'A') + "\n", "line 3"},
        {"control character in the version", "gobbledorf-replay 1\nprogram 0\x01\n", "line 2: expected \"program"},
        {"seed too large",
         "gobbledorf-replay 1\nprogram 0\ncontent " + std::string(64, '0') + "\nseed 18446744073709551616\n",
         "line 4: expected \"seed"},
        {"step of zero", kHeader.substr(0, kHeader.find("step")) + "step 0\n", "line 5: expected \"step"},
        {"step not a number", kHeader.substr(0, kHeader.find("step")) + "step nan\n", "line 5"},
        {"huge screen", kHeader.substr(0, kHeader.find("size")) + "size 100000 720\n", "line 6"},
        {"windows line ends", "gobbledorf-replay 1\r\n", "not a replay file"},
        {"unknown line", kHeader + "rm -rf /\nend 1\n", "line 10: unknown line 'rm -rf /'"},
        {"infinite position", kHeader + "p 1 m d inf 2\nend 1\n", "line 10: expected \"p <frame>"},
        {"unknown phase", kHeader + "p 1 m x 1 2\nend 1\n", "line 10"},
        {"unknown source", kHeader + "p 1 q d 1 2\nend 1\n", "line 10"},
        {"frame zero", kHeader + "p 0 m d 1 2\nend 1\n", "line 10"},
        {"negative frame", kHeader + "p -4 m d 1 2\nend 1\n", "line 10"},
        {"frame beyond int", kHeader + "p 99999999999 m d 1 2\nend 1\n", "line 10"},
        {"key out of range", kHeader + "k 1 k 999 1\nend 1\n", "line 10: expected \"k <frame>"},
        {"key none", kHeader + "k 1 k 0 1\nend 1\n", "line 10"},
        {"extra words", kHeader + "c 1 w extra\nend 1\n", "line 10"},
        {"events back in time", kHeader + "c 5 w\nc 4 w\nend 9\n", "line 11: events go back in time"},
        {"ends before its last event", kHeader + "c 5 w\nend 4\n", "line 11: the run ends before its last event"},
        {"text after the end", kHeader + "end 4\nc 5 w\n", "text after the \"end\" line"},
        {"empty line", kHeader + "\nend 4\n", "line 10: empty line"},
        {"a very long line", kHeader + std::string(1 << 20, 'p') + "\nend 1\n", "line 10: unknown line"},
        // Numbers bounded to what the game can produce.
        {"step below the --dt floor", withHeaderLine("step", "step 1e-45"), "line 5: expected \"step <seconds from"},
        {"step just below the floor", withHeaderLine("step", "step 9.9e-05"), "line 5"},
        {"end far beyond a day of play", kHeader + "end 2147483647\n", "more than the limit of 5184000"},
        {"event beyond the frame limit", kHeader + "c 5184001 w\nend 5184001\n", "line 10: expected a frame"},
        {"clock in the year 9999", withHeaderLine("clock", "clock 253402300799999"), "line 8: expected \"clock"},
        {"negative clock", withHeaderLine("clock", "clock -1"), "line 8"},
        {"position far off the screen", kHeader + "p 1 m d 1 40000\nend 1\n", "line 10: expected \"p <frame>"},
        {"position hugely negative", kHeader + "p 1 m d -3e38 2\nend 1\n", "line 10"},
        // Format 2's lines: only in format 2, each in its place, each value checked.
        {"format 2 line in a version 1 file", kHeader + "player 0123456789abcdef\nend 1\n",
         "line 10: unknown line 'player' in a version 1 file"},
        {"resize in a version 1 file", kHeader + "s 1 800 600\nend 1\n", "line 10: unknown line"},
        {"player not hex", kHeader2 + "player 0123456789ABCDEF\nend 1\n", "line 10: expected \"player"},
        {"run too short", kHeader2 + "run 0123\nend 1\n", "line 10: expected \"run"},
        {"challenge not a date", kHeader2 + "challenge 2027-02-30\nend 1\n", "line 10: expected \"challenge"},
        {"challenge with a sign", kHeader2 + "challenge 2027-+1-01\nend 1\n", "line 10"},
        {"run before player", kHeader2 + "run 0123456789abcdef\nplayer 0123456789abcdef\nend 1\n",
         "line 11: \"player\" is out of place"},
        {"player after an event", kHeader2 + "c 1 w\nplayer 0123456789abcdef\nend 1\n", "line 11: \"player\" is out"},
        {"pref after an event", kHeader2 + "c 1 w\npref Help 1\nend 1\n", "line 11: \"pref\" is out of place"},
        {"unknown pref", kHeader2 + "pref DB_BestScore 5\nend 1\n", "line 10: expected \"pref <key> <value>\""},
        {"pref twice", kHeader2 + "pref Help 1\npref Help 1\nend 1\n", "line 11: expected \"pref"},
        {"prefs out of order", kHeader2 + "pref Help 1\npref SuperFlick 1\nend 1\n", "line 11"},
        {"super flicks beyond the bound", kHeader2 + "pref SuperFlick 1001\nend 1\n", "line 10"},
        {"negative super flicks", kHeader2 + "pref SuperFlick -1\nend 1\n", "line 10"},
        {"tutorial flag of 2", kHeader2 + "pref Help 2\nend 1\n", "line 10"},
        {"resize too small", kHeader2 + "s 1 15 600\nend 1\n", "line 10: expected \"s <frame> <width> <height>\""},
        {"resize too large", kHeader2 + "s 1 800 16385\nend 1\n", "line 10"},
        {"resize back in time", kHeader2 + "c 5 w\ns 4 800 600\nend 9\n", "line 11: events go back in time"},
        {"resize after the end", kHeader2 + "s 5 800 600\nend 4\n", "the run ends before its last event"},
    };
    for (const Case& c : cases) {
        gd::ReplayRead r = gd::parseReplay(c.bytes);
        // A refusal must leave no replay at all, not a partly filled one beside the error.
        EXPECT_FALSE(r.replay.has_value()) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    // Every prefix of a good file is refused as cut off, never read as a shorter run.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(gd::parseReplay(std::string_view(good).substr(0, n)).replay.has_value()) << n;
}

TEST(ReplayFile, AVersionOneFileStillReads) {
    gd::ReplayRead r = gd::parseReplay(kHeader + "p 3 m d 10 20\nend 5\n");
    ASSERT_EQ(r.error, "");
    // The version is that of the file read; it becomes 2 only once the run is written again.
    EXPECT_EQ(r.replay->version, 1);
    EXPECT_EQ(r.replay->events.size(), 1u);
    // Format 1 has no lines for these, so they stay empty and are not an error.
    EXPECT_TRUE(r.replay->player.empty() && r.replay->prefs.empty() && r.replay->resizes.empty());
    // Read as version 1, written as version 2: the same run.
    gd::ReplayRead again = gd::parseReplay(gd::writeReplay(*r.replay));
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(again.replay->version, 2);
    EXPECT_EQ(again.replay->frames, 5);
}

TEST(ReplayFile, AVerifierSetsItsOwnFrameLimit) {
    // 216001 is one frame more than an hour at 60 frames a second.
    const std::string text = kHeader + "c 100 w\nend 216001\n";
    // Without a second argument the limit is the 5184000 seen in the table, so this run fits.
    EXPECT_TRUE(gd::parseReplay(text).replay.has_value());
    gd::ReplayRead r = gd::parseReplay(text, 216000);
    // Nine header lines and one event put the "end" line at 11.
    EXPECT_NE(r.error.find("line 11: the run lasts 216001 frames, more than the limit of 216000"), std::string::npos)
        << r.error;
    // An event past the limit is refused on its own line, before the reader gets to "end".
    EXPECT_NE(gd::parseReplay(kHeader + "c 216001 w\nend 216001\n", 216000).error.find("line 10: expected a frame"),
              std::string::npos);
}

TEST(ReplayFile, FilesAreReadAndWrittenWholeOrNotAtAll) {
    gdtest::TempFolder dir;
    EXPECT_NE(gd::readReplayFile(dir.file("missing.replay")).error.find("missing.replay: cannot read the replay file"),
              std::string::npos);
    // The writer returns its error as text, empty on success, and does not create missing folders.
    EXPECT_NE(gd::writeReplayFile(dir.file("no/such/folder/x.replay"), sample()), "");
    ASSERT_EQ(gd::writeReplayFile(dir.file("ok.replay"), sample()), "");
    // Written over an existing file; nothing is left beside it.
    ASSERT_EQ(gd::writeReplayFile(dir.file("ok.replay"), sample()), "");
    // Counts the folder's entries. A temporary file left by either write, or anything from the
    // failed one, would make it 2 or more.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    gd::ReplayRead r = gd::readReplayFile(dir.file("ok.replay"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.replay->events.size(), 4u);
}

TEST(ReplayFile, WhatIsNotARegularFileIsNeitherReadNorWrittenOver) {
    gdtest::TempFolder dir;
    // A FIFO nobody writes to would block an ordinary open for ever.
    const std::string fifo = dir.file("pipe.replay");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(gd::readReplayFile(fifo).error.find("pipe.replay: not a replay: not a regular file"), std::string::npos);
    // /dev/zero never ends, so a reader that went on to its end would not return.
    EXPECT_NE(gd::readReplayFile("/dev/zero").error.find("not a regular file"), std::string::npos);
    EXPECT_NE(gd::readReplayFile(dir.path()).error.find("not a regular file"), std::string::npos);

    // A link planted where the replay goes is not written through, and neither is its target.
    const std::string target = dir.file("precious.txt"), link = dir.file("planted.replay");
    // The unnamed stream closes at the end of the statement, so the text is in the file before
    // anything reads it.
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, link);
    EXPECT_NE(gd::writeReplayFile(link, sample())
                  .find("planted.replay: cannot write the replay file: exists and is "
                        "not a regular file"),
              std::string::npos);
    // The link itself must survive: replacing it with a regular file would spare the target but
    // still count as writing over it.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(target);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "keep me");
    // Opening a FIFO for writing can block as well when nobody reads, so this must fail without
    // waiting.
    EXPECT_NE(gd::writeReplayFile(fifo, sample()), "");
    EXPECT_NE(gd::writeReplayFile("/dev/null", sample()), "");
    // The old predictable temporary name is nothing special: a link there is left alone.
    std::filesystem::create_symlink(target, dir.file("new.replay.part"));
    ASSERT_EQ(gd::writeReplayFile(dir.file("new.replay"), sample()), "");
    // symlink_status() does not follow links, so a link left at this name would fail the check
    // even if it led to a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("new.replay"))));
    std::ifstream again(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "keep me");
}

TEST(ReplayFile, TheContentDigestFollowsTheContentAndTheSettings) {
    gdtest::TempFolder dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    // Each call truncates the file and closes it again, so the digest taken next sees the new text
    // in full.
    auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(dir.path() / rel) << text; };
    write("scenes/A.json", "{}");
    write("settings.json", "{\"x\": 1}");
    nlohmann::json settings = {{"x", 1}};
    // The settings go in as an argument beside the folder; the cases below change them while
    // settings.json on disk stays as it is.
    const std::string base = gd::contentDigest(dir.path(), settings);
    EXPECT_EQ(base.size(), 64u);
    // Equal input must give an equal digest, or the differences checked below would prove nothing.
    EXPECT_EQ(gd::contentDigest(dir.path(), settings), base);
    EXPECT_NE(gd::contentDigest(dir.path(), {{"x", 2}}), base);
    // The same JSON with one more space: the digest goes by the bytes of a file, not by what they
    // parse to.
    write("scenes/A.json", "{ }");
    EXPECT_NE(gd::contentDigest(dir.path(), settings), base);
    // Puts the first text back, so that the next difference can come only from the added file.
    write("scenes/A.json", "{}");
    // The new file is empty, so its presence alone has to change the digest.
    write("scenes/B.json", "");
    EXPECT_NE(gd::contentDigest(dir.path(), settings), base);
    std::filesystem::remove(dir.path() / "scenes/B.json");
    // Where the network is and how long to wait for it does not change play.
    nlohmann::json pointed = settings;
    pointed["serverBaseUrl"] = "http://127.0.0.1:8787";
    pointed["adStatusUrl"] = "http://127.0.0.1:8787/v1/docs/ads/status.json";
    pointed["httpTotalTimeoutSeconds"] = 9.0;
    // Three keys more than `settings`, yet the same digest: these are left out of it, so a replay
    // made against one server still matches on another.
    EXPECT_EQ(gd::contentDigest(dir.path(), pointed), base);
    // Added to the same object, to show that only certain keys are left out and a new one still
    // counts.
    pointed["pauseWhenAway"] = false;
    EXPECT_NE(gd::contentDigest(dir.path(), pointed), base);
}
