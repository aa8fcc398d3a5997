// The SHA-256 behind every digest of the tree: the standard's test vectors, in one piece and fed
// in parts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Digest.h"

TEST(Digest, Sha256GivesTheStandardVectors) {
    EXPECT_EQ(engine::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(engine::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string million(1000000, 'a');
    EXPECT_EQ(engine::sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    engine::Sha256 h;
    for (int i = 0; i < 1000; ++i) h.update(std::string_view(million).substr(0, 1000));
    EXPECT_EQ(h.hexDigest(), engine::sha256Hex(million));
    // Finishing starts over.
    h.update("abc");
    EXPECT_EQ(h.hexDigest(), engine::sha256Hex("abc"));
}

// The padding's edges: a message that leaves no room for the length in its last block (55 bytes
// fits, 56 does not), one that fills blocks exactly, and the standard's two-block messages;
// each the same whole and fed in uneven parts that straddle the blocks.
TEST(Digest, Sha256PadsEveryLengthAndAnySplit) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(engine::sha256Hex(c.message), c.digest);
        for (std::size_t part : {1u, 7u, 33u, 63u}) {
            engine::Sha256 h;
            for (std::size_t at = 0; at < c.message.size(); at += part)
                h.update(std::string_view(c.message).substr(at, part));
            EXPECT_EQ(h.hexDigest(), c.digest) << "in parts of " << part;
        }
    }
}
