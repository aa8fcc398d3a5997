// The ad layer: shows full-screen and rewarded ads for the request interface and counts closed
// full-screen ads for the analytics layer. On the desktop the ads are the game's own stand-in
// cards (StandInAds); a device build installs a layer over its ads SDK instead.
#pragma once

#include <functional>
#include <string>

namespace gd {

// What the ad layer is configured with: whether ads are on, and the ad unit identifiers.
struct AdConfig {
    bool isAdEnabled = true;
    std::string interstitialAndroidAdID, rewardedAndroidAdID, appOpenAndroidAdID;
};

class AdLayer {
public:
    virtual ~AdLayer() = default;
    // Shows a full-screen ad of `type`. False when none is shown (ads off, or one is showing).
    virtual bool showFullScreen(int type) = 0;
    // Plays a rewarded video; `finished(true)` once it has been watched to the end. False (and
    // `finished` is not called) when none can be shown.
    virtual bool showRewarded(std::function<void(bool watched)> finished) = 0;
    virtual bool isShowing() const = 0;
};

namespace Ads {

// The installed layer; the desktop stand-in (StandInAds::Instance()) unless one was installed.
// Not owned by the caller.
AdLayer& layer();
void install(AdLayer* layer); // not owned; nullptr returns to the stand-in

// Read from the settings "isAdEnabled", "interstitialAndroidAdID", "rewardedAndroidAdID" and
// "appOpenAndroidAdID" (the analytics configuration asset takes over once it exists).
AdConfig config();

// A full-screen ad was closed: "AdClose" + 1 in the preference store, the log lines, then the
// listener with the new count (the analytics layer's InitSDK and AdcountImpression). Returns
// the new count.
int fullScreenAdClosed();
void setAdClosedListener(std::function<void(int count)> listener);

// Pauses a running game and shows the pause screen (PauseOnAdds of the loaded scene, if any).
void pauseGameForAd();

} // namespace Ads

} // namespace gd
