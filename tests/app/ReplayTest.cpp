// Replay files: what is written reads back exactly, and every malformed file is refused with a
// message that says where and what.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "app/Replay.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::InputEvent;
using engine::InputSource;
using engine::KeyCode;
using engine::PointerPhase;

// Checks the replay text format from both sides: sample() gives a valid recording to write and
// parse back, and kHeader gives a valid header onto which broken bodies are glued. The refusal
// cases look for fragments of the parser's messages, so wording and line numbers there are part of
// the contract. The later tests go through the disk, for leftover .part files and for a content
// digest that follows files and settings. sample() keeps its events in frame order and ends at
// frame 10, after its last event at 9, as the parser demands.
gd::Replay sample() {
    gd::Replay r;
    r.program = "0.1.0";
    r.contentDigest = std::string(64, 'a');
    // The largest unsigned 64-bit value, 2^64 - 1. The seed refused further down is one higher.
    r.seed = 18446744073709551615ull;
    // 1/60 has no exact binary form, so the written text needs enough digits to give the same
    // float back.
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
    // 719.99994 is the nearest float below the height of 720; floats there lie about 0.00006
    // apart, so a text with too few digits would read back as 720.
    down.position = {0.1f, 719.99994f};
    down.frame = 3;
    InputEvent up = down;
    up.phase = PointerPhase::Up;
    // The next float above 640 differs from it by about 0.00006, and 1e-7 would become zero if
    // written with six fixed decimals.
    up.position = {std::nextafter(640.0f, 1e9f), 1e-7f};
    // Press and release share frame 3: equal frames are allowed, going back is not, and their
    // order must survive.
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
    r.events = {down, up, key, cancel};
    r.frames = 10;
    return r;
}

const std::string kHeader = "gobbledorf-replay 1\nprogram 0.1.0\ncontent " + std::string(64, '0') +
                            "\nseed 5\nstep 0.016666668\nsize 1280 720\nscene Loading\nclock 0\nautoplay 0\n";

} // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackBitForBit) {
    gd::Replay r = sample();
    gd::ReplayRead read = gd::parseReplay(gd::writeReplay(r));
    // Ends the test on a failed parse, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_EQ(read.error, "");
    const gd::Replay& back = *read.replay;
    EXPECT_EQ(back.program, r.program);
    EXPECT_EQ(back.contentDigest, r.contentDigest);
    EXPECT_EQ(back.seed, r.seed);
    // Compares bytes rather than values, since == would accept -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(&back.step, &r.step, sizeof(float)), 0);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 720);
    EXPECT_EQ(back.firstScene, "Loading");
    EXPECT_EQ(back.clockStartMs, r.clockStartMs);
    EXPECT_TRUE(back.autoplay);
    EXPECT_EQ(back.frames, 10);
    // Must hold before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(back.events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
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
    const std::string good = gd::writeReplay(sample());
    // The error field is a fragment searched for in the message, so a case may pin down just the
    // line number.
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "not a replay file"},
        {"another format version", "gobbledorf-replay 2\n", "format version 2 is not 1"},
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
    };
    for (const Case& c : cases) {
        gd::ReplayRead r = gd::parseReplay(c.bytes);
        EXPECT_FALSE(r.replay.has_value()) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    // Every prefix of a good file is refused as cut off, never read as a shorter run.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(gd::parseReplay(std::string_view(good).substr(0, n)).replay.has_value()) << n;
}

TEST(ReplayFile, FilesAreReadAndWrittenWholeOrNotAtAll) {
    gdtest::TempFolder dir;
    EXPECT_NE(gd::readReplayFile(dir.file("missing.replay")).error.find("missing.replay: cannot read the replay file"),
              std::string::npos);
    // The return value carries the error message. The parent folder does not exist, and the writer
    // has to report that rather than create it.
    EXPECT_NE(gd::writeReplayFile(dir.file("no/such/folder/x.replay"), sample()), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("no/such/folder/x.replay.part")));
    ASSERT_EQ(gd::writeReplayFile(dir.file("ok.replay"), sample()), "");
    // After a successful write the .part name must be gone as well, leaving the finished file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ok.replay.part")));
    gd::ReplayRead r = gd::readReplayFile(dir.file("ok.replay"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.replay->events.size(), 4u);
}

TEST(ReplayFile, TheContentDigestFollowsTheContentAndTheSettings) {
    gdtest::TempFolder dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    // Opening truncates an existing file, and the temporary stream closes at the end of the
    // statement, so the text is written out before the next digest is taken.
    auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(dir.path() / rel) << text; };
    write("scenes/A.json", "{}");
    write("settings.json", "{\"x\": 1}");
    nlohmann::json settings = {{"x", 1}};
    const std::string base = gd::contentDigest(dir.path(), settings);
    // 64 characters is also the digest length used in the replay header.
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(gd::contentDigest(dir.path(), settings), base);
    EXPECT_NE(gd::contentDigest(dir.path(), {{"x", 2}}), base);
    // One added space keeps the JSON equal in meaning but must still change the digest: the file's
    // bytes count, not its parsed value.
    write("scenes/A.json", "{ }");
    EXPECT_NE(gd::contentDigest(dir.path(), settings), base);
    // Restores the first file, so that the added B.json is the sole difference from base.
    write("scenes/A.json", "{}");
    write("scenes/B.json", "");
    EXPECT_NE(gd::contentDigest(dir.path(), settings), base);
}
