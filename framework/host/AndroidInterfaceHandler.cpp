// The Android request interface: request types to Java bridge calls, score, achievement and
// pop-up splits, local notification numbering and the screenshot for sharing.
#include "framework/host/AndroidInterfaceHandler.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/render/ScreenCapture.h"

namespace gd {

// Turns each request into at most a few calls of the Java bridge. SendRequest() remembers the
// callback, then picks the bridge method by request type and parses the text into typed arguments;
// text that doesn't parse is logged and not sent. Everything bound for the host goes through
// call(), the one place that copes with a missing bridge. Screenshots run as a routine over
// several frames and come back through SendRequest() to be shared, while notifications keep a list
// of texts whose positions serve as their numbers.
void AndroidInterfaceHandler::describe(engine::Describe<AndroidInterfaceHandler>& d) {
    d.inherit<ExternalInterfaceHandler>();
}

// The bridge is fetched anew for each call. A call made while there is none is dropped, not
// queued, so it isn't repeated once a bridge is installed.
void AndroidInterfaceHandler::call(const std::string& method, const std::vector<engine::HostArg>& args) {
    engine::HostBridge* host = engine::Host::bridge();
    if (!host) {
        engine::Log::error("host call " + method + " skipped: no host bridge installed");
        return;
    }
    host->callStatic(method, args);
}

// Accepts "3_1500" as board 3 with score 1500, and "1500" alone as board 1. Only exactly two parts
// are read as board and score; otherwise the whole text must be a number.
void AndroidInterfaceHandler::sendScore(const std::string& method, const std::string& text) {
    std::vector<std::string> parts = splitUnderscore(text);
    std::int32_t board = 1;
    std::string score = text;
    if (parts.size() == 2) {
        auto b = parseInt32(parts[0]);
        if (!b) {
            engine::Log::warning("score request '" + text + "' not sent: the board is not an integer");
            return;
        }
        board = *b;
        score = parts[1];
    }
    // The integer is tried first, so a whole score goes out as an integer argument and only what
    // fails that test, such as "12.5", goes out as a decimal.
    if (auto i = parseInt32(score))
        call(method, {board, *i});
    else if (auto f = parseDecimal(score))
        call(method, {board, *f});
    else
        engine::Log::warning("score request '" + text + "' not sent: the score is not a number");
}

bool AndroidInterfaceHandler::SendRequest(eEXTERNAL_REQ_TYPE t, const std::string& text, ReceivedCallBack callback) {
    using T = eEXTERNAL_REQ_TYPE;
    // Comes before the switch, so it also happens for requests that are then refused or send
    // nothing.
    RememberCallBack(t, text, callback);
    switch (t) {
    case T::Initialize:
        // The host is initialised first: the banner and the launch's full-screen ad that
        // Initialise() asks for would be lost on a host not yet ready for them.
        if (initialiseDue()) {
            call("initialize");
            Initialise();
        }
        return false;
    case T::Show_Banner_Top_Ads:
    case T::Show_Banner_Bottom_Ads:
        // One bridge method serves both places: its argument is true for the top banner and false
        // for the bottom one. The request returns true even when the banner isn't allowed.
        if (mAdsHander.IsAdsDisplayAllowed(t)) call("showBanner", {t == T::Show_Banner_Top_Ads});
        return true;
    case T::Hide_Banner_Ads:
        if (mAdsHander.IsAdsDisplayAllowed(t)) call("hideBanner", {true});
        return true;
    case T::Show_FullScreen_Ads:
        // This check is all that sets the two full-screen requests apart; the direct one enters
        // below it and skips the check.
        if (!mAdsHander.IsAdsDisplayAllowed(t)) return false;
        [[fallthrough]];
    case T::Show_DirectFullScreen_Ads: {
        auto type = parseInt32(text);
        if (type)
            call("showIntrestitial", {*type});
        else
            engine::Log::debug("Full Ads Request : Type Missing");
        AdImpressionsEvent(text);
        return type.has_value(); // no ad went to the host without a type
    }
    case T::Show_Video_Ads: call("showVideoAds"); return false;
    case T::Send_Score: sendScore("submitScore", text); return false;
    case T::ShareScore: sendScore("shareScore", text); return false;
    case T::Send_Achievement: {
        std::vector<std::string> parts = splitUnderscore(text);
        // "12_50" increments achievement 12 by sending 50 as its progress, while "12" alone
        // unlocks it. Both parts must be integers, or nothing is sent.
        if (parts.size() == 2) {
            auto id = parseInt32(parts[0]);
            auto progress = parseInt32(parts[1]);
            if (id && progress)
                call("incrementAchievement", {*id, *progress});
            else
                engine::Log::warning("achievement request '" + text + "' not sent: not two integers");
        } else if (auto id = parseInt32(text)) {
            call("unlockAchievement", {*id});
        } else {
            engine::Log::warning("achievement request '" + text + "' not sent: not an integer");
        }
        return false;
    }
    case T::Send_Flurry: call("submitFlurryEvent", {text}); return false;
    case T::Show_Score: call("showLeaderBoards"); return false;
    case T::Show_Achievement: call("showAchievements"); return false;
    case T::RateApplication:
        if (RateAppDue()) call("rateApp");
        return false;
    case T::ShowPopup: {
        // Title and content are split at the underscore, so neither may contain one: with any
        // count of parts other than two, only the first is sent, together with the fixed notice.
        std::vector<std::string> parts = splitUnderscore(text);
        if (parts.size() == 2)
            call("showPopUp", {parts[0], parts[1]});
        else
            call("showPopUp", {parts[0], std::string("Content is missing")});
        return false;
    }
    case T::LikeOnFacebook: call("like"); return false;
    case T::ShareOnTwitter: call("follow"); return false;
    case T::MoreGames: call("moreGames"); return false;
    case T::ApplicationQuit: call("showExitPopUp"); return false;
    case T::ShareScreen: call("shareScreen"); return false;
    case T::StartLoadingScreen: SetLoadingScreen(true); return false;
    case T::StopLoadingScreen: SetLoadingScreen(false); return false;
    case T::GoogleAnalyticsScreen: call("analyticsScreen", {text}); return false;
    case T::GoogleAnalyticsEvent: call("analyticsEvent", {text}); return false;
    case T::SignIn: call("gameServicesLogin"); return false;
    case T::SignOut: call("gameServicesLogout"); return false;
    case T::Vibrate:
        // Zero and negative durations are refused here along with text that isn't a number.
        if (auto ms = parseInt32(text); ms && *ms > 0)
            call("vibrate", {*ms});
        else
            engine::Log::warning("vibration request '" + text + "' not sent: not a positive number of milliseconds");
        return false;
    // These types have no bridge call on Android.
    case T::sendLiveTileNotify:
    case T::MicStatus: return false;
    }
    // Each case above returns, so only a value without a case of its own gets here.
    return false;
}

namespace {
engine::Routine captureAndShare(AndroidInterfaceHandler* self) {
    // Reading the pixels must wait until the frame has been drawn, or the picture would be
    // incomplete.
    co_await engine::WaitEndOfFrame{};
    int w = 0, h = 0;
    // The capture also fills in w and h, which writePng() needs to make sense of the flat pixel
    // array.
    std::vector<std::uint8_t> rgb = engine::ScreenCapture::captureRGB(w, h);
    if (self->mstrScreenshotPath.empty()) {
        engine::Log::warning("screenshot not saved or shared: the host has given no screenshot path");
        co_return;
    }
    engine::Log::debug(self->mstrScreenshotPath);
    bool written = engine::ScreenCapture::writePng(self->mstrScreenshotPath, rgb, w, h);
    rgb = {};
    if (!written) co_return; // the failure is in the log; there is nothing to share
    co_await engine::WaitSeconds{0.2f};
    self->SendRequest(eEXTERNAL_REQ_TYPE::ShareScreen, "");
}
} // namespace

// Returns at once: the file doesn't exist yet when this call ends, and a failure shows only in the
// log.
void AndroidInterfaceHandler::CaptureScreenShot() { startRoutine(captureAndShare(this)); }

void AndroidInterfaceHandler::ScheduleLocalNotification(int hours, int minutes, int seconds, const std::string& message,
                                                        bool isClearAllNotifications, bool) {
    // Tested before the clearing step, so with notifications disabled nothing is cancelled and the
    // list of texts stays as it is.
    if (!IsLocalNotificationEnabled()) return;
    if (isClearAllNotifications) {
        call("cancellocalNotification", {true});
        // The list is dropped together with the host's notifications, so numbering starts again at
        // 0 with the text scheduled below.
        mArrNotificationMessages.reset();
    }
    // The last three parts are the arguments as given, with no carrying over: 1 hour 30 minutes
    // gives "0_0_0_1_30_0", and 90 minutes stays 90.
    std::string fire = "0_0_0_" + std::to_string(hours) + "_" + std::to_string(minutes) + "_" + std::to_string(seconds);
    std::int32_t number = 0;
    if (mArrNotificationMessages) {
        auto& list = *mArrNotificationMessages;
        // A text already listed gets its old number again. With "A" and "B" listed, "B" gives 1;
        // "C" is appended and gives 2, because i stopped at the old size, which is the new
        // element's position. The first text of all takes the default 0.
        std::size_t i = 0;
        while (i < list.size() && list[i] != message) ++i;
        if (i == list.size()) list.push_back(message);
        number = static_cast<std::int32_t>(i);
    } else {
        mArrNotificationMessages = std::vector<std::string>{message};
    }
    call("localNotification", {fire, message, number});
    // From here on only the log line is built; the local time has no part in what was sent to the
    // host.
    std::time_t now = std::chrono::system_clock::to_time_t(engine::Clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    engine::Log::debug(std::string("OriginalData : ") + buf + " FireDate : " + fire);
}

} // namespace gd
