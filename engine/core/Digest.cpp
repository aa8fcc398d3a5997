// SHA-256 on OpenSSL's libcrypto.
#include "engine/core/Digest.h"

#include <stdexcept>

#include <openssl/evp.h>

namespace engine {

// Streams bytes through one OpenSSL digest context, owned by the hashing object, and spells the
// finished digest as hex; the one-shot function does the same with a temporary.
struct Sha256::Impl {
    EVP_MD_CTX* ctx = nullptr;
    Impl() : ctx(EVP_MD_CTX_new()) {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256: no context");
    }
    ~Impl() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because unique_ptr can only delete Impl where its definition is complete.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size()); }

std::string Sha256::hexDigest() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(impl_->ctx, md, &len);
    // A finalized context accepts no more data until it is initialised again.
    EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * len);
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first: 0xa7 gives 'a', then '7'.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.hexDigest();
}

} // namespace engine
