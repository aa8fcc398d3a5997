// Helpers for putting outside text (reply bodies) into the debug log: bounded in length, no
// control characters, and the secret members of any reply masked.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gd::RemoteText {

// At most 512 bytes of `text` with control bytes shown as '?', and " ... (N bytes)" appended
// when it was cut.
std::string forLog(std::string_view text);

// A reply body for the log (every reply: a redirect or a misconfigured store may hand any
// request the server document): its compact JSON with the values of "SingularAPIKey" and
// "SingularSecretKey" (at any depth) replaced by "***" wherever they stand, cut like forLog, or
// "<N bytes, not JSON>" when it does not parse, so no part of a secret can reach the log
// whatever the server sends.
std::string maskedReply(const std::string& body);
// A text read out of the parsed reply `reply` (a member's value), for the log the same way:
// every secret value of the reply masked wherever it stands in `text`.
std::string maskedPart(const nlohmann::json& reply, std::string_view text);

} // namespace gd::RemoteText
