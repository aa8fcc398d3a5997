// The documents' addresses: their own settings, else under the game's server.
#include "framework/remote/ServerAddress.h"

#include "engine/core/Settings.h"

namespace gd::ServerAddress {

namespace {
// The document's own setting wins and is used as it stands, without trimming slashes. Otherwise
// the result is api's, empty when offline.
std::string ownOrServer(const char* key, const char* path) {
    std::string own = engine::Settings::getString(key);
    if (!own.empty()) return own;
    return api(path);
}
} // namespace

std::string base() {
    std::string b = engine::Settings::getString("serverBaseUrl");
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

// The empty check keeps a bare "/v1/..." from being returned, since callers take "" as "do not
// read".
std::string api(const std::string& path) {
    std::string b = base();
    return b.empty() ? std::string() : b + "/v1/" + path;
}

std::string adStatus() { return ownOrServer("adStatusUrl", "docs/ads/status.json"); }
// PostURL appends the identifier directly, hence the final '/'.
std::string deviceStatusBase() { return ownOrServer("deviceStatusBaseUrl", "docs/response/"); }
std::string serverData() { return ownOrServer("serverDataUrl", "docs/config/gobbledorf.json"); }

} // namespace gd::ServerAddress
