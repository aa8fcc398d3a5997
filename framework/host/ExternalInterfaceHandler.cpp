// The host-less request interface: pacing, call-back settlement, launch counter, rate back-off,
// loading overlay, screenshot routine and the host messages that set values.
#include "framework/host/ExternalInterfaceHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "framework/host/AndroidInterfaceHandler.h"
#include "framework/host/LoadingSpinner.h"

namespace gd {

namespace {
// Stands in for a host. SendRequest stores the caller's call-back with its type and text, acts on
// the request type, and for many types passes a result text straight to Receiver, so the call-back
// runs before SendRequest returns. One call-back is held at a time, and Receiver takes it out
// before calling it. An Initialize request runs Initialise, which loads the launch count that the
// pause and quit hooks write back and the pictures that onGUI draws. Instance makes the handler
// and reads the factory kept here only at that moment, so a factory must be set before the first
// call.
ExternalInterfaceHandler::VariantFactory& factory() {
    static ExternalInterfaceHandler::VariantFactory f;
    return f;
}
} // namespace

bool AdsHandler::IsAdsDisplayAllowed(eEXTERNAL_REQ_TYPE t) {
    if (t == eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads || t == eEXTERNAL_REQ_TYPE::Show_Banner_Bottom_Ads ||
        t == eEXTERNAL_REQ_TYPE::Hide_Banner_Ads)
        return true;
    float now = engine::Time::realtimeSinceStartup();
    // The interval starts at 0, which lets the first request through. After a grant at 12 s, a
    // request at 50 s is refused (38 < 60) and one at 72 s passes. A refusal leaves the stored
    // time alone, so repeated asking does not push the next grant back.
    if (now - mfPrevAdsShownTime >= _fAdsDisplayInterval) {
        _fAdsDisplayInterval = 60;
        mfPrevAdsShownTime = now;
        return true;
    }
    return false;
}

void ExternalInterfaceHandler::describe(engine::Describe<ExternalInterfaceHandler>& d) {
    // The strings are registered apart from the C++ names: renaming a method does not rename its
    // message. CaptureScreenShot is virtual, so its pointer still reaches a variant's override.
    d.method("Receiver", &ExternalInterfaceHandler::Receiver)
        .method("ScreenShotPath", &ExternalInterfaceHandler::ScreenShotPath)
        .method("SetDefaultCurrency", &ExternalInterfaceHandler::SetDefaultCurrency)
        .method("AdImpressionsEvent", &ExternalInterfaceHandler::AdImpressionsEvent)
        .method("CaptureScreenShot", &ExternalInterfaceHandler::CaptureScreenShot);
}

ExternalInterfaceHandler* ExternalInterfaceHandler::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("ExternalInterfaceHandler");
    obj->dontDestroyOnLoad();
    ExternalInterfaceHandler* h = nullptr;
    if (factory()) h = factory()(*obj);
    // A factory that returns null falls back to the default choice.
    if (!h) {
        if (engine::Host::bridge())
            h = obj->addComponent<AndroidInterfaceHandler>();
        else
            h = obj->addComponent<ExternalInterfaceHandler>();
    }
    // Set only now, so a factory must not call Instance() itself: it would find no handler and
    // start making another.
    instance = h;
    return h;
}

void ExternalInterfaceHandler::setVariantFactory(VariantFactory f) { factory() = std::move(f); }

void ExternalInterfaceHandler::resetProcessState() {
    instance.reset();
    factory() = {};
}

bool ExternalInterfaceHandler::initialiseDue() const {
    return !initialized_ && !engine::Application::continuesLaunch();
}

// Moves the call-back out of the caller's variable, which must not be used afterwards. A request
// without one changes nothing, so the stored type and text keep matching the call-back still
// pending.
void ExternalInterfaceHandler::RememberCallBack(eEXTERNAL_REQ_TYPE type, const std::string& data,
                                                ReceivedCallBack& callback) {
    if (!callback) return;
    mePrevRequestedType = type;
    mPrevRequestedData = data;
    OnCallBack = std::move(callback);
}

bool ExternalInterfaceHandler::RateAppDue() {
    // With the factor starting at 5, the 5th request is due; the count restarts and the factor
    // becomes 10, so the next due ones are the 15th and then the 35th. Both numbers start afresh
    // with each new handler.
    mRateAppCount += 1;
    if (mRateAppCount % mRateAppFactor != 0) return false;
    mRateAppCount = 0;
    mRateAppFactor *= 2;
    return true;
}

bool ExternalInterfaceHandler::SendRequest(eEXTERNAL_REQ_TYPE t, const std::string& strData,
                                           ReceivedCallBack callback) {
    using T = eEXTERNAL_REQ_TYPE;
    engine::Log::debug(std::string(".....Editor Mode....") + toString(t) + " " + strData);
    // Must come before the switch, whose cases may call Receiver and settle the call-back at once.
    RememberCallBack(t, strData, callback);
    switch (t) {
    case T::Initialize:
        if (initialiseDue()) {
            Initialise();
            engine::Log::debug("External Initialized");
        }
        break;
    // A granted ad is answered indirectly: AdImpressionsEvent sends an analytics request without a
    // call-back, whose "true" answer settles the one stored for the ad.
    case T::Show_FullScreen_Ads:
        if (mAdsHander.IsAdsDisplayAllowed(t)) AdImpressionsEvent(strData);
        break;
    case T::Show_DirectFullScreen_Ads: AdImpressionsEvent(strData); break;
    // The same answer serves all four: for SignOut "true" means the sign-out succeeded, so
    // Receiver clears the signed-in flag. With no call-back pending, Receiver returns early and
    // the flag stays as it was.
    case T::Show_Score:
    case T::Show_Achievement:
    case T::SignIn:
    case T::SignOut: Receiver("GoogleSignIn_true"); break;
    case T::RateApplication:
        // The caller gets "true" whether or not the prompt was due.
        if (RateAppDue()) engine::Log::debug("Rate App Called");
        Receiver("true");
        break;
    case T::StartLoadingScreen: SetLoadingScreen(true); break;
    case T::StopLoadingScreen: SetLoadingScreen(false); break;
    default: Receiver("true"); break;
    }
    return true;
}

// Settles the pending call-back from one status text. "Reward_x" and "GoogleSignIn_x" hand over
// only the second part, so "Reward_true" gives "true"; other texts are handed over whole,
// underscores included. With nothing pending the status is dropped.
void ExternalInterfaceHandler::Receiver(const std::string& status) {
    if (!OnCallBack) return;
    std::vector<std::string> parts = splitUnderscore(status);
    // splitUnderscore returns at least one part, even for an empty status, so parts[0] exists.
    const std::string& head = parts[0];
    bool hasSecond = parts.size() >= 2;
    using T = eEXTERNAL_REQ_TYPE;
    const T pending = mePrevRequestedType;
    if (head == "GoogleSignIn" && pending != T::Show_Score && pending != T::Show_Achievement && pending != T::SignIn &&
        pending != T::SignOut) {
        // A sign-in answer (a late one, or the desktop leaderboard's) is not the answer the
        // pending call-back waits for: dropping it would lose, say, a watched video's reward.
        engine::Log::debug("host status '" + engine::Json::brief(std::string_view(status)) +
                           "' ignored: the pending call-back waits for " + toString(pending));
        return;
    }
    ReceivedCallBack cb;
    if (head == "Reward" || head == "GoogleSignIn") {
        cb = std::move(OnCallBack);
        // Emptied before the call, so a request made inside the call-back can store its own
        // without it being wiped afterwards. The explicit null is needed because a moved-from
        // std::function has no specified content.
        OnCallBack = nullptr;
        if (!hasSecond) {
            engine::Log::warning("host status '" + engine::Json::brief(std::string_view(status)) +
                                 "' has no result part; its call-back is dropped");
            return;
        }
        const std::string& second = parts[1];
        if (head == "GoogleSignIn") {
            // The score and achievement screens report the state itself, so "false" clears the
            // flag. SignIn and SignOut report whether the action worked, so a failure leaves the
            // flag unchanged.
            switch (mePrevRequestedType) {
            case eEXTERNAL_REQ_TYPE::Show_Score:
            case eEXTERNAL_REQ_TYPE::Show_Achievement: mIsUserSignedIn = second == "true"; break;
            case eEXTERNAL_REQ_TYPE::SignIn:
                if (second == "true") mIsUserSignedIn = true;
                break;
            case eEXTERNAL_REQ_TYPE::SignOut:
                if (second == "true") mIsUserSignedIn = false;
                break;
            default: return;
            }
        }
        // Copies: the call-back may make a new request that overwrites them.
        cb(mePrevRequestedType, std::string(mPrevRequestedData), second);
        return;
    }
    cb = std::move(OnCallBack);
    OnCallBack = nullptr;
    cb(mePrevRequestedType, std::string(mPrevRequestedData), status);
}

// Text that parseInt32 refuses, such as "12a" or an empty one, keeps the previous value, 1000 at
// first.
void ExternalInterfaceHandler::SetDefaultCurrency(const std::string& pStr) {
    if (auto v = parseInt32(pStr))
        mDefaultCurrencyValue = *v;
    else
        engine::Log::debug(".....Received wrong format for default Currency.......");
}

void ExternalInterfaceHandler::AdImpressionsEvent(const std::string& id) {
    SendRequest(eEXTERNAL_REQ_TYPE::GoogleAnalyticsEvent, "AdImpressions_Interstetial_" + id);
}

bool ExternalInterfaceHandler::IsLocalNotificationEnabled() {
    return engine::Preferences::getInt("ExternalLocalNotification", 0) == 1;
}

void ExternalInterfaceHandler::setIsLocalNotificationEnabled(bool enabled) {
    engine::Preferences::setInt("ExternalLocalNotification", enabled ? 1 : 0);
}

void ExternalInterfaceHandler::setExternalBackGroundAds(eEXTERNAL_BackGround_FullAds value) {
    meBackGroundFullAds = value;
    engine::Log::debug(std::string("Background Ads Status : ") + toString(value));
}

void ExternalInterfaceHandler::Initialise() {
    engine::Host::setKeepScreenAwake(true);
    // Set before the requests below, whose answers can run game code: an Initialize request made
    // from there must not start this again.
    initialized_ = true;
    LoadLoadingOverlay();
    mLaunchAdsCount = engine::incrementSaturating(engine::Preferences::getInt("mLaunchAdsCount", 0));
    mbLaunchCountLoaded = true;
    // In this class the "true" answer to this request also settles a call-back given with
    // Initialize.
    SendRequest(eEXTERNAL_REQ_TYPE::Hide_Banner_Ads, "");
    // A stored count of 4 becomes 5 and shows nothing; 5 becomes 6 and does. The direct type
    // bypasses the pacing in AdsHandler and leaves its time untouched.
    if (mLaunchAdsCount > 5) SendRequest(eEXTERNAL_REQ_TYPE::Show_DirectFullScreen_Ads, "1");
}

void ExternalInterfaceHandler::LoadLoadingOverlay() {
    bg = engine::Assets::load<engine::Texture>("bg");
    _tRotateTexture = engine::Assets::load<engine::Texture>("loading_indicator");
    mbOverlayReady = bg && _tRotateTexture;
    if (!mbOverlayReady) {
        // Without both pictures there is nothing to lay out or draw; the rest of start-up goes on.
        engine::Log::warning(std::string("loading overlay off: picture '") + (bg ? "loading_indicator" : "bg") +
                             "' could not be loaded");
    } else {
        float W = static_cast<float>(engine::Screen::width());
        float H = static_cast<float>(engine::Screen::height());
        float bw = static_cast<float>(bg->width()), bh = static_cast<float>(bg->height());
        int iw = _tRotateTexture->width(), ih = _tRotateTexture->height();
        rect1 = engine::Rect(W / 2 - bw / 2, H / 2 - bh / 2, bw, bh);
        // The pivot lies 20 pixels above the screen centre and is also the indicator's centre, so
        // the picture spins in place. On an 800 x 480 screen it is (400, 220), and a 64 x 64
        // indicator starts at (368, 188).
        pivotPoint = engine::Vector2{W / 2, H / 2 - 20};
        rect2 = engine::Rect(W / 2 - static_cast<float>(iw / 2), pivotPoint.y - static_cast<float>(ih) / 2,
                             static_cast<float>(iw), static_cast<float>(ih));
    }
    // One full turn takes 360 / 200 = 1.8 seconds.
    speed = 200;
    SetLoadingScreen(false);
}

void ExternalInterfaceHandler::onGUI() {
    if (!mbLoadingScreenOn || !mbOverlayReady) return;
    // The indicator is drawn turned by the angle before this frame's turn.
    LoadingSpinner{rect1, rect2, pivotPoint}.draw(bg, _tRotateTexture, rotAngle);
    // Advances only while the overlay is drawn and is not reset, so the indicator resumes at the
    // angle it had when hidden.
    rotAngle += static_cast<float>(speed) * engine::Time::deltaTime();
}

void ExternalInterfaceHandler::SaveLaunchCount() {
    // Only a count read from the store in this process may replace it: a process that never
    // initialised would otherwise write 0 over the launches counted so far.
    if (mbLaunchCountLoaded) engine::Preferences::setInt("mLaunchAdsCount", mLaunchAdsCount);
}

// Saves on pausing and resuming alike; the count rises only in Initialise, so repeated saves write
// the same number. On a phone a paused process may end without a quit call.
void ExternalInterfaceHandler::onApplicationPause(bool) { SaveLaunchCount(); }
void ExternalInterfaceHandler::onApplicationQuit() { SaveLaunchCount(); }

namespace {
// Reads the finished frame and lets the picture go: without a host nothing keeps or shares it.
engine::Routine captureAndRelease() {
    // Read any earlier, the picture would lack whatever the frame had still to draw.
    co_await engine::WaitEndOfFrame{};
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb = engine::ScreenCapture::captureRGB(w, h);
}
} // namespace

void ExternalInterfaceHandler::CaptureScreenShot() {
    engine::Log::debug("screenshot capture Called");
    startRoutine(captureAndRelease());
}

void ExternalInterfaceHandler::ScheduleLocalNotification(int, int, int, const std::string&, bool, bool) {}

} // namespace gd
