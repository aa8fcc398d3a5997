// The display-name rule (the server's, checked before a name is sent) and the safe one-line form
// of outside text.
#include <gtest/gtest.h>

#include "framework/online/DisplayName.h"

using namespace gd::DisplayName;

TEST(DisplayName, TheRuleTakesWhatTheServerTakes) {
    struct Case {
        const char* name;
        const char* why; // "" when allowed
    };
    // Length is counted in characters after the outer spaces are cut: three spaces count as too
    // short, 16 letters pass and 17 fail. "\xc3" opens a two-byte character that never ends, and
    // "\xc0\xa1" is an overlong form, which UTF-8 forbids.
    const Case cases[] = {
        {"Ada", ""},
        {"  Ada  ", ""},
        {"Zoë Ødegård-1.", ""},
        {"ÀÖØöøÿ", ""},
        {"ab", ""},
        {"abcdefghijklmnop", ""},
        {"a", "name: at least 2 characters"},
        {"   ", "name: at least 2 characters"},
        {"abcdefghijklmnopq", "name: at most 16 characters"},
        {"a  b", "name: no two spaces in a row"},
        {"a\tb", "name: letters, digits, spaces, '_', '-' and '.' only"},
        {"a×b", "name: letters, digits, spaces, '_', '-' and '.' only"}, // U+00D7 sits between the letters
        {"a÷b", "name: letters, digits, spaces, '_', '-' and '.' only"},
        {"Ωmega", "name: letters, digits, spaces, '_', '-' and '.' only"},
        {"<b>x</b>", "name: letters, digits, spaces, '_', '-' and '.' only"},
        {"a\xc3", "name: not valid UTF-8 text"},
        {"\xc0\xa1xx", "name: not valid UTF-8 text"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.name), c.why) << c.name;
}

TEST(DisplayName, OutsideTextIsCutAndLosesWhatDrawsNothing) {
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    };
    // The limit includes the ellipsis: five "é" with a limit of 3 give two and the ellipsis.
    // Literals are split after an escape such as "\x85" because a following "b" or "e" would be
    // read as another hex digit.
    const Case cases[] = {
        {"Ada", 16, "Ada"},
        {std::string(10000, 'x'), 16, std::string(15, 'x') + "\xe2\x80\xa6"},
        {"a\x01\x7f\xc2\x85"
         "b",
         16, "ab"},
        {"\xe2\x80\xae"
         "evil\xe2\x80\xac",
         16, "evil"},
        {"zero\xe2\x80\x8bwidth", 16, "zerowidth"},
        {"  many    spaces  ", 16, "many spaces"},
        {"\xff\xfe\xed\xa0\x80", 16, ""},
        {"ééééé", 3, "éé\xe2\x80\xa6"},
    };
    for (const Case& c : cases) {
        const std::string out = forDisplay(c.in, c.max);
        EXPECT_EQ(out, c.out) << c.in.substr(0, 40);
        // A UTF-8 character takes at most 4 bytes, so 16 characters fit in 64.
        EXPECT_LE(out.size(), 4 * c.max);
    }
}

TEST(DisplayName, EditingTakesAwayWholeCharacters) {
    // "ë" is two bytes; removing just the last byte would leave broken UTF-8. Empty text stays
    // empty.
    EXPECT_EQ(withoutLastChar("Zoë"), "Zo");
    EXPECT_EQ(withoutLastChar("a"), "");
    EXPECT_EQ(withoutLastChar(""), "");
    EXPECT_EQ(charCount("Zoë"), 3u);
}
