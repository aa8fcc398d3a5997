// The settings store: typed reads that never overflow, and what an override file may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "tests/support/TempFolder.h"

TEST(Settings, ReadsOutsideTheirTypeGiveTheFallback) {
    // The value "whole" is 2^32, one more than 32 bits can hold, and 1e300 is beyond float. 1e12
    // is within float's range, so it is returned, rounded to the nearest float.
    engine::Settings::reset(
        {{"big", 1e12}, {"whole", 4294967296LL}, {"huge", 1e300}, {"ok", 7}, {"unsigned", 18446744073709551615ULL}});
    EXPECT_EQ(engine::Settings::getInt("whole", -1), -1);
    EXPECT_EQ(engine::Settings::getInt("unsigned", -1), -1);
    EXPECT_EQ(engine::Settings::getInt("ok", -1), 7);
    EXPECT_EQ(engine::Settings::getFloat("huge", 2.0f), 2.0f);
    EXPECT_EQ(engine::Settings::getFloat("big", 2.0f), 1e12f);
    // The store is shared by the whole process, so it is emptied for the tests that follow.
    engine::Settings::reset(nlohmann::json::object());
}

TEST(Settings, ArraysMustHoldTheDefaultsKindOfElement) {
    gdtest::TempFolder dir;
    auto defaults = dir.path() / "defaults.json";
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // reads it.
    std::ofstream(defaults) << R"({"list": ["a", "b"], "any": []})";
    struct Case {
        const char* overrides;
        bool ok;
    };
    // The default's elements set the kind. An empty default sets none and accepts a mix, and an
    // empty override fits a list of strings.
    const Case cases[] = {
        {R"({"list": ["x"]})", true},        {R"({"list": []})", true},      {R"({"list": [1, 2]})", false},
        {R"({"list": ["x", null]})", false}, {R"({"any": [1, "x"]})", true},
    };
    for (const Case& c : cases) {
        auto over = dir.path() / "over.json";
        std::ofstream(over) << c.overrides;
        std::vector<std::string> warnings;
        EXPECT_EQ(engine::Settings::load(defaults, over, warnings).empty(), c.ok) << c.overrides;
    }
    engine::Settings::reset(nlohmann::json::object());
}
