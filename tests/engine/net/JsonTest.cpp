// JSON helpers: bounded parse of outside text, printing that survives bad UTF-8, text reading.
#include <gtest/gtest.h>

#include "engine/net/Json.h"

// Pins what callers may rely on when text comes from outside: a failed parse gives a result that
// tests false plus an error text, and printing or reading a value yields plain text.
TEST(Json, ParseAcceptsValuesAndRejectsGarbageWithoutThrowing) {
    EXPECT_EQ(engine::Json::parse(R"({"a":[1,2]})")->at("a").size(), 2u);
    EXPECT_TRUE(engine::Json::parse("null")->is_null());
    std::string err;
    for (const char* bad : {"", "{", "{\"a\": tru", "\x01\x02\xff", "[1,]", "{} {}"}) {
        EXPECT_FALSE(engine::Json::parse(bad, &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST(Json, DeepNestingIsRefused) {
    // The brackets balance, so only the depth limit can refuse this text.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string err;
    EXPECT_FALSE(engine::Json::parse(deep, &err));
    EXPECT_NE(err.find("deeper"), std::string::npos);
    std::string ok = std::string(10, '[') + std::string(10, ']');
    EXPECT_TRUE(engine::Json::parse(ok));
}

TEST(Json, DumpIsCompactAndReplacesInvalidUtf8) {
    // The byte FF never occurs in UTF-8; it comes out as EF BF BD, the replacement character
    // U+FFFD.
    nlohmann::json v = {{"a", 1}, {"b", "x\xff"}};
    EXPECT_EQ(engine::Json::dump(v), "{\"a\":1,\"b\":\"x\xEF\xBF\xBD\"}");
}

TEST(Json, AsTextReadsLikeATextField) {
    EXPECT_EQ(engine::Json::asText(true), "True");
    EXPECT_EQ(engine::Json::asText(false), "False");
    // Strings lose their quotes here, unlike in dump.
    EXPECT_EQ(engine::Json::asText("abc"), "abc");
    EXPECT_EQ(engine::Json::asText(nullptr), "");
    EXPECT_EQ(engine::Json::asText(12), "12");
    EXPECT_EQ(engine::Json::asText(nlohmann::json::array({1})), "[1]");
}
