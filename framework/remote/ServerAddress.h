// Where the game's network documents live. Each document has its own address setting; when that is
// empty and the setting "serverBaseUrl" names the game's server, the document is read from that
// server instead (docs/server-api.md, "Pointing the game at a server"). With both empty the
// document is not read at all.
#pragma once

#include <string>

namespace gd::ServerAddress {

// The setting "serverBaseUrl" without trailing slashes: "" when the game plays offline.
std::string base();
// The server's address for PATH under its API prefix ("/v1/" + PATH), or "" when offline.
std::string api(const std::string& path);

// The ad-status document: "adStatusUrl", else BASE/v1/docs/ads/status.json.
std::string adStatus();
// The device-status records' base (ends with '/'): "deviceStatusBaseUrl", else
// BASE/v1/docs/response/.
std::string deviceStatusBase();
// The attribution settings: "serverDataUrl", else BASE/v1/docs/config/gobbledorf.json.
std::string serverData();

} // namespace gd::ServerAddress
