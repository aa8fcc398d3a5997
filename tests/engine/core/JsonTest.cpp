// JSON helpers: bounded parse of outside text, printing that survives bad UTF-8, text reading.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/Json.h"
#include "tests/support/TempFolder.h"

// Each test hands engine::Json a literal, or a file in a temporary folder, and compares the
// returned value or the error text. Parsing and file reading report failure through an empty
// result and a message in the caller's string, while the printing helpers return text directly.
// The tests share no state, so they can run in any order.
TEST(Json, ParseAcceptsValuesAndRejectsGarbageWithoutThrowing) {
    EXPECT_EQ(engine::Json::parse(R"({"a":[1,2]})")->at("a").size(), 2u);
    EXPECT_TRUE(engine::Json::parse("null")->is_null());
    std::string err;
    // Empty text, input cut off midway, stray bytes, a trailing comma, and a second value after a
    // complete one.
    for (const char* bad : {"", "{", "{\"a\": tru", "\x01\x02\xff", "[1,]", "{} {}"}) {
        EXPECT_FALSE(engine::Json::parse(bad, &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST(Json, DeepNestingIsRefused) {
    // Recursive code could exhaust the stack on 100000 open brackets, so the refusal has to come
    // from a depth limit; ten levels must still pass.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string err;
    EXPECT_FALSE(engine::Json::parse(deep, &err));
    EXPECT_NE(err.find("deeper"), std::string::npos);
    std::string ok = std::string(10, '[') + std::string(10, ']');
    EXPECT_TRUE(engine::Json::parse(ok));
}

TEST(Json, DumpIsCompactAndReplacesInvalidUtf8) {
    // The byte 0xFF never occurs in UTF-8, and nlohmann's own dump throws on it by default. Here
    // it becomes U+FFFD, the bytes EF BF BD.
    nlohmann::json v = {{"a", 1}, {"b", "x\xff"}};
    EXPECT_EQ(engine::Json::dump(v), "{\"a\":1,\"b\":\"x\xEF\xBF\xBD\"}");
}

TEST(Json, AsTextReadsLikeATextField) {
    // Booleans are capitalised, unlike JSON's own true and false; strings lose their quotes and
    // null becomes empty text.
    EXPECT_EQ(engine::Json::asText(true), "True");
    EXPECT_EQ(engine::Json::asText(false), "False");
    EXPECT_EQ(engine::Json::asText("abc"), "abc");
    EXPECT_EQ(engine::Json::asText(nullptr), "");
    EXPECT_EQ(engine::Json::asText(12), "12");
    EXPECT_EQ(engine::Json::asText(nlohmann::json::array({1})), "[1]");
}

// Hostile files: each refused with a message that starts with the file's name.
TEST(Json, ReadFileRefusesWhatIsNotASmallRegularJsonFile) {
    gdtest::TempFolder dir;
    struct Case {
        std::string name;
        std::string text; // written to the file; "-" for a path given as it is
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"device", "-", "/dev/zero", "/dev/zero: not a regular file"},
        {"folder", "-", dir.path().string(), "not a regular file"},
        {"missing", "-", dir.file("none.json"), "none.json: cannot read the file"},
        {"overflow", "[1e400]", "", "a number out of range"},
        {"negativeOverflow", "{\"a\": -1e999}", "", "a number out of range"},
        {"garbage", "{ nope", "", "not valid JSON (byte"},
        {"tooLarge", std::string(2000, ' ') + "1", "", "larger than 1000 bytes"},
        {"deep", std::string(65, '[') + std::string(65, ']'), "", "nested deeper than 64 levels"},
        {"fifo", "-", dir.file("fifo.json"), "fifo.json: not a regular file"}, // no writer: must not block
    };
    // The fifo has to exist before the loop, because its row only passes a path and writes
    // nothing.
    ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
    for (const Case& c : cases) {
        std::string path = c.path;
        // An empty path marks a row whose text is written to a file named after the row.
        if (path.empty()) {
            path = dir.file(c.name + ".json");
            std::ofstream(path) << c.text;
        }
        std::string error;
        // The limit of 1000 bytes is what refuses the tooLarge row: its 2001 bytes are otherwise
        // valid JSON. The deep row is one level over its limit of 64.
        EXPECT_FALSE(engine::Json::readFile(path, error, 1000)) << c.name;
        // rfind with position 0 can only match at the very start, so this is a starts-with check.
        EXPECT_EQ(error.rfind(path, 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::string ok = dir.file("ok.json"), error;
    std::ofstream(ok) << R"({"a": [1, 2]})";
    EXPECT_EQ(engine::Json::readFile(ok, error, 1000)->at("a").size(), 2u) << error;
}

TEST(Json, BriefCutsLongValuesForMessages) {
    EXPECT_EQ(engine::Json::brief(nlohmann::json{1, 2}), "[1,2]");
    std::string cut = engine::Json::brief(nlohmann::json(std::string(1u << 20, 'z')));
    EXPECT_LE(cut.size(), 84u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // Never splits a UTF-8 sequence.
    std::string accents;
    // Sixty two-byte letters make 120 bytes, enough to force a cut. Without the three dots, an odd
    // count would mean half a letter was kept.
    for (int i = 0; i < 60; ++i) accents += "\xC3\xA9";
    std::string b = engine::Json::brief(std::string_view(accents));
    EXPECT_EQ((b.size() - 3) % 2, 0u);
}

TEST(Json, BriefPathKeepsTheStartAndTheFileName) {
    const std::string shortPath = "/home/player/.local/share/gobbledorf/prefs.db";
    EXPECT_EQ(engine::Json::briefPath(shortPath), shortPath);
    const std::string longPath = "/data/" + std::string(5000, 'd') + "/scene.json";
    std::string cut = engine::Json::briefPath(longPath);
    EXPECT_LE(cut.size(), 80u);
    EXPECT_EQ(cut.substr(0, 6), "/data/");
    EXPECT_EQ(cut.substr(cut.size() - 11), "/scene.json");
    EXPECT_NE(cut.find("..."), std::string::npos);
    // Never splits a UTF-8 sequence at either end of the cut.
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    std::string b = engine::Json::briefPath(accents);
    EXPECT_EQ((b.size() - 3) % 2, 0u);
    // An even total would also result from splitting a letter at both ends, so the first byte
    // after the dots is checked too: a continuation byte has 10 as its top two bits, which the
    // mask turns into 0x80.
    EXPECT_NE(static_cast<unsigned char>(b[b.find("...") + 3]) & 0xC0, 0x80u);
}
