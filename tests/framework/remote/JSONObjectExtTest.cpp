// JSONObjectExt: encoding by exact run-time type, in order; unsupported and derived types give
// no node; decoding refuses bad text.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/remote/JSONObjectExt.h"

using gd::JsonDictionary;
using gd::JsonList;
using gd::JSONObjectExt;

// Values go out through encode and are compared as text, with jsonObjectify giving the tree in
// between, and text comes back through decode and is compared with its dump. The two directions
// treat numbers differently. An int 1 is encoded as 1.0, while decode leaves a 1 in the text as it
// stands.
TEST(JSONObjectExt, EncodesADictionaryInItsOrder) {
    JsonDictionary d = {{"name", std::string("gobbledorf")}, {"scores", JsonList{1, 2}}, {"on", true}};
    EXPECT_EQ(JSONObjectExt::encode(d), R"({"name":"gobbledorf","scores":[1.0,2.0],"on":true})");
    auto tree = JSONObjectExt::jsonObjectify(d);
    ASSERT_TRUE(tree);
    EXPECT_TRUE((*tree)["scores"][0].is_number());
    EXPECT_EQ(tree->begin().key(), "name");
}

TEST(JSONObjectExt, ConvertsByExactType) {
    struct Derived : JsonList {};
    struct Unsupported {};
    struct Case {
        std::any value;
        const char* encoded;
    };
    // The string literal is held as const char* and 'c' as plain char, a type distinct from
    // int8_t, so both miss the exact match. An unsupported value gives null at the top but is left
    // out of a list or dictionary, key included.
    const Case cases[] = {
        {std::string("a\"b"), R"("a\"b")"},
        {false, "false"},
        {std::int8_t{-3}, "-3.0"},
        {std::uint64_t{7}, "7.0"},
        {short{2}, "2.0"},
        {1.5f, "1.5"},
        {0.25, "0.25"},
        {Unsupported{}, "null"},
        {Derived{}, "null"},
        {"a C string", "null"},
        {std::vector<int>{1, 2}, "null"},
        {'c', "null"},
        {JsonList{std::string("x"), Unsupported{}, JsonList{}, true}, R"(["x",[],true])"},
        {JsonDictionary{{"keep", 1}, {"drop", Unsupported{}}}, R"({"keep":1.0})"},
    };
    for (const Case& c : cases) EXPECT_EQ(JSONObjectExt::encode(c.value), c.encoded) << c.value.type().name();
    EXPECT_FALSE(JSONObjectExt::jsonObjectify(Derived{}));
}

TEST(JSONObjectExt, DecodeKeepsOrderAndRefusesBadText) {
    auto t = JSONObjectExt::decode(R"({"z":1,"a":[true,null]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dump(), R"({"z":1,"a":[true,null]})");
    // The last text is balanced, so it is refused for its 1000 levels of nesting and not for its
    // syntax.
    for (const std::string& bad :
         {std::string(""), std::string("{"), std::string("\xff\xfe"), std::string(1000, '[') + std::string(1000, ']')})
        EXPECT_FALSE(JSONObjectExt::decode(bad));
}
