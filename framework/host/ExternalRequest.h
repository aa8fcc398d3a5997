// The host request types, the one-shot answer call-back and the background full-screen ad
// state shared by every variant of the request interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gd {

// Numeric values stay inside the process (never stored or sent); only names and order matter.
enum class eEXTERNAL_REQ_TYPE : std::int32_t {
    Initialize,
    Show_Banner_Top_Ads,
    Show_Banner_Bottom_Ads,
    Show_FullScreen_Ads,
    Show_DirectFullScreen_Ads,
    Hide_Banner_Ads,
    Show_Video_Ads,
    Send_Score,
    Send_Achievement,
    Send_Flurry,
    Show_Score,
    Show_Achievement,
    RateApplication,
    ShowPopup,
    LikeOnFacebook,
    ShareOnTwitter,
    MoreGames,
    ApplicationQuit,
    ShareScreen,
    StartLoadingScreen,
    StopLoadingScreen,
    GoogleAnalyticsScreen,
    GoogleAnalyticsEvent,
    ShareScore,
    sendLiveTileNotify,
    SignIn,
    SignOut,
    MicStatus,
    // A short vibration of the phone: the text is its length in milliseconds.
    Vibrate,
};
inline constexpr int kExternalReqTypeCount = 29;

// The member's name, e.g. "Show_Video_Ads".
const char* toString(eEXTERNAL_REQ_TYPE t);

// Answer to a request: (type of the request answered, its text argument, the result text).
using ReceivedCallBack = std::function<void(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strRequestedData,
                                            const std::string& result)>;

enum class eEXTERNAL_BackGround_FullAds : std::int32_t { Activate, Deactivate };
const char* toString(eEXTERNAL_BackGround_FullAds s);

// Text helpers for request arguments and host messages.
// The parts of `text` between "_" separators ("a_b" -> {"a", "b"}, "" -> {""}).
std::vector<std::string> splitUnderscore(const std::string& text);
// A whole text that is a decimal 32-bit integer (optional sign, digits only), else nothing.
std::optional<std::int32_t> parseInt32(const std::string& text);
// A whole text that is a finite decimal number, else nothing.
std::optional<float> parseDecimal(const std::string& text);

} // namespace gd
