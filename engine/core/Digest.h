// SHA-256 as lowercase hex: the one digest the tree uses (replay content digests, the server's
// token hashes). Callers see only this header, so the implementation behind it can change.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// An incremental SHA-256: update() any number of times, then hexDigest() once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // 64 lowercase hex digits. Ends the hash: later calls to update() or hexDigest() start over.
    std::string hexDigest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The SHA-256 of `bytes`, 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

} // namespace engine
