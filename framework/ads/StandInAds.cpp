// The desktop stand-in ads: drawn cards, their timing, and the ad-closed count.
#include "framework/ads/StandInAds.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/ads/PauseOnAdds.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
// Draws and times the desktop's ad cards and holds the ad layer's shared entry points. A show call
// passes the gate, records card_ and shownAt_ and opens an overlay; update() and onGUI() then
// compare real time with shownAt_. A full-screen card ends in CloseFullScreen, which adds to the
// stored count of closed ads, and a video ends in finishVideo, which reports to the caller's
// callback. Both kinds share card_, so one card at most is up at a time.
AdLayer* installedLayer = nullptr;
// Held inside a function so that it is constructed on first use, whatever order the program's
// static objects are initialised in.
std::function<void(int)>& closedListener() {
    static std::function<void(int)> l;
    return l;
}

// The gate of both cards: ads are on (else the log says so) and no card is up; then the game
// pauses for the card about to open.
bool mayOpenCard(const AdConfig& c, bool cardShowing, const char* what) {
    if (!c.isAdEnabled) {
        engine::Log::debug(std::string("stand-in ads: ads are off, ") + what + " not shown");
        return false;
    }
    if (cardShowing) return false;
    // Comes last, so a refused card leaves the game running.
    Ads::pauseGameForAd();
    return true;
}
} // namespace

AdLayer& Ads::layer() { return installedLayer ? *installedLayer : *StandInAds::Instance(); }
void Ads::install(AdLayer* layer) { installedLayer = layer; }

// Reads the settings afresh on each call, so a changed setting applies from the next card on.
AdConfig Ads::config() {
    AdConfig c;
    c.isAdEnabled = engine::Settings::getBool("isAdEnabled", true);
    c.interstitialAndroidAdID = engine::Settings::getString("interstitialAndroidAdID");
    c.rewardedAndroidAdID = engine::Settings::getString("rewardedAndroidAdID");
    c.appOpenAndroidAdID = engine::Settings::getString("appOpenAndroidAdID");
    return c;
}

int Ads::fullScreenAdClosed() {
    int count = engine::incrementSaturating(engine::Preferences::getInt("AdClose", 0));
    engine::Preferences::setInt("AdClose", count);
    engine::Log::debug("Ad closed");
    engine::Log::debug(std::to_string(count) + " addcount cclose");
    // The new count is already stored when the listener runs. With no listener set, the closing is
    // still counted.
    if (closedListener()) closedListener()(count);
    return count;
}

void Ads::setAdClosedListener(std::function<void(int)> listener) { closedListener() = std::move(listener); }

void Ads::pauseGameForAd() {
    if (PauseOnAdds* p = PauseOnAdds::instance.get()) p->PuaseOnAds();
}

void StandInAds::describe(engine::Describe<StandInAds>& d) {
    d.field("closeButtonDelay", &StandInAds::closeButtonDelay)
        .field("videoLength", &StandInAds::videoLength)
        .method("CloseFullScreen", &StandInAds::CloseFullScreen);
}

StandInAds* StandInAds::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("StandInAds");
    // Keeps the object, and with it an open card and its callback, through a scene change.
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<StandInAds>();
    return instance.get();
}

float StandInAds::autoClose() const { return engine::Settings::getFloat("adStandInAutoClose", 0.0f); }
// Uses real time because the game is paused under the card.
float StandInAds::shownFor() const { return engine::Time::realtimeSinceStartup() - shownAt_; }

bool StandInAds::showFullScreen(int type) {
    AdConfig c = Ads::config();
    // One reading of the configuration serves both the gate and the unit name in the log line
    // below.
    if (!mayOpenCard(c, isShowing(), "full-screen ad")) return false;
    card_ = Card::FullScreen;
    adType_ = type;
    shownAt_ = engine::Time::realtimeSinceStartup();
    // The back key does what the close button does, once it is there.
    engine::Overlay::open(*this, [this] {
        if (closeButtonShown()) CloseFullScreen();
    });
    engine::Log::debug("stand-in ads: full-screen house ad shown (type " + std::to_string(type) + ", unit '" +
                       c.interstitialAndroidAdID + "')");
    return true;
}

bool StandInAds::showRewarded(std::function<void(bool)> finished) {
    AdConfig c = Ads::config();
    if (!mayOpenCard(c, isShowing(), "rewarded video")) return false;
    card_ = Card::Video;
    // Stored only after the gate has passed, so a refused request neither replaces the callback of
    // a video already playing nor calls the new one.
    videoDone_ = std::move(finished);
    shownAt_ = engine::Time::realtimeSinceStartup();
    engine::Overlay::open(*this); // the video has no close button: the back key does nothing
    engine::Log::debug("stand-in ads: rewarded video started (unit '" + c.rewardedAndroidAdID + "')");
    return true;
}

void StandInAds::CloseFullScreen() {
    // Makes a repeated call harmless: the close button, the back key and the automatic close all
    // end here, and each card is counted once. A video cannot be ended this way.
    if (card_ != Card::FullScreen) return;
    card_ = Card::None;
    engine::Overlay::close(*this);
    engine::Log::debug("stand-in ads: full-screen house ad closed");
    Ads::fullScreenAdClosed();
}

void StandInAds::finishVideo(bool watched) {
    card_ = Card::None;
    engine::Overlay::close(*this);
    engine::Log::debug(watched ? "stand-in ads: rewarded video watched" : "stand-in ads: rewarded video closed early");
    // The callback is moved out and the member cleared before the call, and card_ is already None,
    // so the callback may start another video without its new callback being overwritten.
    auto done = std::move(videoDone_);
    videoDone_ = nullptr;
    if (done) done(watched);
}

void StandInAds::update() {
    float autoSeconds = autoClose();
    if (card_ == Card::FullScreen && autoSeconds > 0 && shownFor() >= autoSeconds) CloseFullScreen();
    // The automatic time replaces the video's own length: with a setting of 1 the video ends after
    // 1 second instead of the default 5, and still counts as watched.
    float length = autoSeconds > 0 ? autoSeconds : videoLength;
    if (card_ == Card::Video && shownFor() >= length) finishVideo(true);
}

engine::Rect StandInAds::closeButtonRect() {
    float W = static_cast<float>(engine::Screen::width());
    // A tenth of the screen height, with a quarter of that as margin. On a 1280 by 720 screen the
    // side is 72, so the button starts at x 1190 and y 18, leaving 18 pixels to the top and right
    // edges.
    float side = std::round(static_cast<float>(engine::Screen::height()) * 0.1f);
    return {W - side * 1.25f, side * 0.25f, side, side};
}

void StandInAds::onGUI() {
    if (card_ == Card::None) return;
    // A single white pixel, stretched and tinted, serves for both the backdrop and the panel.
    if (!white_) white_ = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    // If no logo was obtained, the card is drawn without it and the load is tried again at the
    // next draw.
    if (!logo_) logo_ = engine::Assets::load<engine::Texture>("logo");
    float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    engine::GUI::drawTexture({0, 0, W, H}, white_, {0.07f, 0.11f, 0.2f, 1});
    engine::Rect panel{W * 0.2f, H * 0.15f, W * 0.6f, H * 0.7f};
    engine::GUI::drawTexture(panel, white_,
                             card_ == Card::FullScreen ? engine::Color{0.98f, 0.86f, 0.35f, 1}
                                                       : engine::Color{0.16f, 0.42f, 0.7f, 1});
    if (logo_) {
        // The logo takes 60% of the panel's width, and its height follows from the picture's
        // proportions: 460 wide for a 400 by 200 picture gives 230 high.
        float lw = panel.width * 0.6f,
              lh = lw * static_cast<float>(logo_->height()) / static_cast<float>(logo_->width());
        engine::GUI::drawTexture({panel.x + (panel.width - lw) / 2, panel.y + panel.height * 0.08f, lw, lh}, logo_);
    }
    int big = static_cast<int>(H * 0.06f), small = static_cast<int>(H * 0.035f);
    // The two text bands are each 20% of the panel's height and touch at 75%, so the text ends at
    // 95%.
    engine::Rect lower{panel.x, panel.y + panel.height * 0.55f, panel.width, panel.height * 0.2f};
    engine::Rect lowest{panel.x, panel.y + panel.height * 0.75f, panel.width, panel.height * 0.2f};
    if (card_ == Card::FullScreen) {
        engine::Color saved = engine::GUI::color();
        engine::GUI::setColor({0.1f, 0.12f, 0.22f, 1}); // dark text on the yellow card
        engine::GUI::label(lower, Strings::text("ad.house_line"), big, engine::TextAnchor::MiddleCenter);
        engine::GUI::label(lowest, Strings::text("ad.house_name"), small, engine::TextAnchor::MiddleCenter);
        // The GUI colour is shared state; left dark, it would carry over into whatever is drawn
        // next, starting with the close button.
        engine::GUI::setColor(saved);
        // The order matters: the button is not drawn until its delay has passed, and the overlay
        // is asked about the press only after a click.
        if (closeButtonShown() && engine::GUI::button(closeButtonRect(), "X", big) &&
            engine::Overlay::takesPress(*this))
            CloseFullScreen();
    } else {
        float length = autoClose() > 0 ? autoClose() : videoLength;
        // Rounds up so that the countdown shows 1 until the end: 3.8 seconds left reads 4, and 0.2
        // reads 1. The lower bound of 0 covers a draw that comes after the time has run out but
        // before update() has ended the video.
        int left = static_cast<int>(std::ceil(std::max(0.0f, length - shownFor())));
        engine::GUI::label(lower, Strings::text("ad.video"), big, engine::TextAnchor::MiddleCenter);
        engine::GUI::label(lowest, Strings::format("ad.reward_in", {{"seconds", std::to_string(left)}}), small,
                           engine::TextAnchor::MiddleCenter);
    }
}

} // namespace gd
