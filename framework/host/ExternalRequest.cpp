// Names of the request types and the text helpers of the request interface.
#include "framework/host/ExternalRequest.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gd {

// Turns request types and ad states into names for log lines, and takes apart the short texts that
// requests and host messages carry. The two parsers accept a text only as a whole and return
// nothing otherwise, so a caller can keep its old value instead of using a half-read number.
const char* toString(eEXTERNAL_REQ_TYPE t) {
    // Indexed by the enum's value, so the order must match the enum. A surplus name fails to
    // compile, but a missing one leaves a null pointer at the end.
    static const char* const names[kExternalReqTypeCount] = {
        "Initialize",
        "Show_Banner_Top_Ads",
        "Show_Banner_Bottom_Ads",
        "Show_FullScreen_Ads",
        "Show_DirectFullScreen_Ads",
        "Hide_Banner_Ads",
        "Show_Video_Ads",
        "Send_Score",
        "Send_Achievement",
        "Send_Flurry",
        "Show_Score",
        "Show_Achievement",
        "RateApplication",
        "ShowPopup",
        "LikeOnFacebook",
        "ShareOnTwitter",
        "MoreGames",
        "ApplicationQuit",
        "ShareScreen",
        "StartLoadingScreen",
        "StopLoadingScreen",
        "GoogleAnalyticsScreen",
        "GoogleAnalyticsEvent",
        "ShareScore",
        "sendLiveTileNotify",
        "SignIn",
        "SignOut",
        "MicStatus",
        "Vibrate",
    };
    auto i = static_cast<int>(t);
    return i >= 0 && i < kExternalReqTypeCount ? names[i] : "?";
}

const char* toString(eEXTERNAL_BackGround_FullAds s) {
    return s == eEXTERNAL_BackGround_FullAds::Deactivate ? "Deactivate" : "Activate";
}

std::vector<std::string> splitUnderscore(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('_', start);
        // "2_100" gives "2" and "100". A trailing separator yields a last empty part: "a_" gives
        // "a" and "".
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::optional<std::int32_t> parseInt32(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    // Checked beforehand because strtoll would skip leading spaces and stop quietly at the first
    // stray character.
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Two limits apply: ERANGE catches what overflows long long, the comparisons what only
    // overflows 32 bits, such as "2147483648".
    if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<float> parseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) // plain decimal notation only: no hex, inf, nan or spaces
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // The character check lets "1-2" through; strtof stops after the "1", and the end pointer
    // exposes the rest.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace gd
