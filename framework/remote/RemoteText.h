// Helpers for putting outside text (reply bodies) into the debug log: bounded in length, no
// control characters, and the server document with its secret members masked.
#pragma once

#include <string>
#include <string_view>

namespace gd::RemoteText {

// At most 512 bytes of `text` with control bytes shown as '?', and " ... (N bytes)" appended
// when it was cut.
std::string forLog(std::string_view text);

// The server document for the log: its compact JSON with the values of "SingularAPIKey" and
// "SingularSecretKey" (at any depth) replaced by "***", or "<N bytes, not JSON>" when it does
// not parse, so no part of a secret can reach the log whatever the server sends.
std::string maskedServerDocument(const std::string& body);

} // namespace gd::RemoteText
