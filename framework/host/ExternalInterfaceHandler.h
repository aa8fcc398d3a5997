// ExternalInterfaceHandler: the single door between the game and its host. Game code calls
// SendRequest; the host answers later through the host message Receiver, which settles the one
// pending call-back. This base class is complete by itself and answers every request at once as
// a host that always succeeds; platform variants override the request handling.
//
// The handler lives on its own object "ExternalInterfaceHandler" (the name the host addresses
// its messages to), made by Instance() on first use and kept across scene loads. Main thread
// only; host messages from other threads arrive through engine::HostMessages.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"
#include "framework/host/ExternalRequest.h"

namespace gd {

// Pacing of full-screen ads: the first is always allowed, then one per 60 s of real time.
class AdsHandler {
public:
    float mfPrevAdsShownTime = 0;   // seconds since the application started
    float _fAdsDisplayInterval = 0; // seconds; 60 from the first grant on

    // Banner requests always pass and leave the pacing alone; any other type is paced.
    bool IsAdsDisplayAllowed(eEXTERNAL_REQ_TYPE eExtRequestType);
};

class ExternalInterfaceHandler : public engine::Component {
public:
    static void describe(engine::Describe<ExternalInterfaceHandler>& d);

    // The handler, made on first use (see setVariantFactory). Not owned by the caller: it lives
    // on the persistent object "ExternalInterfaceHandler" of the current engine.
    static ExternalInterfaceHandler* Instance();
    // Chooses the variant Instance() adds. The default adds an AndroidInterfaceHandler when a
    // host bridge is installed (engine::Host::bridge()) and this base class otherwise.
    using VariantFactory = std::function<ExternalInterfaceHandler*(engine::GameObject&)>;
    static void setVariantFactory(VariantFactory factory);

    // --- Virtual operations ---
    // Makes a request; a call-back, when given, replaces any pending one (which is never called).
    virtual bool SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData = "",
                             ReceivedCallBack callback = {});
    // The host's answer; settles the pending call-back (see the parsing in the source).
    void Receiver(const std::string& status);
    // Captures the screen at the end of the current frame.
    virtual void CaptureScreenShot();
    virtual void ScheduleLocalNotification(int hours, int minutes, int seconds, const std::string& message,
                                           bool isClearAllNotifications, bool isRepeat);

    // --- Host messages ---
    void ScreenShotPath(const std::string& pPath) { mstrScreenshotPath = pPath; }
    void SetDefaultCurrency(const std::string& pStr);

    void AdImpressionsEvent(const std::string& id);
    static bool IsLocalNotificationEnabled();
    static void setIsLocalNotificationEnabled(bool enabled);
    bool IsUserSignedIn() const { return mIsUserSignedIn; }
    eEXTERNAL_BackGround_FullAds ExternalBackGroundAds() const { return meBackGroundFullAds; }
    void setExternalBackGroundAds(eEXTERNAL_BackGround_FullAds value);
    // Start-up: screen kept awake, launch counter, loading overlay, banner hidden, and from the
    // sixth initialised launch on a direct full-screen ad at every launch.
    void Initialise();
    // Initialise has run: once per launch, in the launch's first engine.
    bool isInitialized() const { return initialized_; }
    bool isLoadingScreenOn() const { return mbLoadingScreenOn; }
    bool hasPendingCallBack() const { return static_cast<bool>(OnCallBack); }
    // Forgets the process-wide variant factory and the current context's instance; tests.
    static void resetProcessState();

    void onGUI() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

    // --- State (names as the system's other parts know them) ---
    ReceivedCallBack OnCallBack;
    std::string mPrevRequestedData;
    eEXTERNAL_REQ_TYPE mePrevRequestedType = eEXTERNAL_REQ_TYPE::Initialize;
    eEXTERNAL_BackGround_FullAds meBackGroundFullAds = eEXTERNAL_BackGround_FullAds::Activate;
    AdsHandler mAdsHander;
    std::int32_t mDefaultCurrencyValue = 1000;
    std::shared_ptr<engine::Texture> bg;
    std::shared_ptr<engine::Texture> _tRotateTexture;
    float rotAngle = 0;               // degrees
    engine::Vector2 pivotPoint{0, 0}; // pixels, origin top-left
    engine::Rect rect1;               // background, pixels
    engine::Rect rect2;               // indicator, pixels
    std::int32_t speed = 0;           // degrees per second
    std::string mstrScreenshotPath;
    std::int32_t mLaunchAdsCount = 0;
    std::int32_t mRateAppCount = 0;
    std::int32_t mRateAppFactor = 5;
    bool mIsUserSignedIn = false;

protected:
    // Stores type, text and call-back when a call-back is given.
    void RememberCallBack(eEXTERNAL_REQ_TYPE type, const std::string& data, ReceivedCallBack& callback);
    // Whether an Initialize request initialises: not when this handler has, nor in an engine that
    // carries the launch on (engine::Application::continuesLaunch), whose host is initialised.
    bool initialiseDue() const;
    // Counts one rate request; true when the prompt is due.
    bool RateAppDue();
    void SetLoadingScreen(bool on) { mbLoadingScreenOn = on; }

private:
    void LoadLoadingOverlay();
    void SaveLaunchCount();

    static inline engine::ContextRef<ExternalInterfaceHandler> instance;
    bool initialized_ = false;
    bool mbLoadingScreenOn = false;
    bool mbOverlayReady = false;      // both pictures loaded and laid out
    bool mbLaunchCountLoaded = false; // the stored count was read in this process
};

} // namespace gd
