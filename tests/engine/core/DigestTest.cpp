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
