// StandInAds: the desktop ad layer. A full-screen ad is a house-ad card for the game itself,
// drawn over everything, whose close button appears after a short delay; a rewarded video is a
// card with a countdown that then reports the video as watched. Both pause a running game
// first (PauseOnAdds). A card is an overlay (engine/ui/Overlay.h): while it is up no press reaches
// anything under it, and the back key closes the house ad once its close button is shown. Delays
// are in real seconds, so a paused game clock does not stop them.
// With the setting "adStandInAutoClose" above 0 (the program's --autoplay) every card closes by
// itself after that many seconds.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"
#include "framework/ads/AdLayer.h"

namespace gd {

class StandInAds : public engine::Component, public AdLayer {
public:
    static void describe(engine::Describe<StandInAds>& d);

    // Made on first use on the persistent object "StandInAds" of the current engine.
    static StandInAds* Instance();

    float closeButtonDelay = 2.0f; // seconds before the house ad can be closed
    float videoLength = 5.0f;      // seconds of the rewarded video's countdown

    bool showFullScreen(int type) override;
    bool showRewarded(std::function<void(bool watched)> finished) override;
    bool isShowing() const override { return card_ != Card::None; }

    enum class Card { None, FullScreen, Video };
    Card card() const { return card_; }
    // Seconds since the card was shown (real time).
    float shownFor() const;
    bool closeButtonShown() const { return card_ == Card::FullScreen && shownFor() >= closeButtonDelay; }
    // The close button's rectangle (GUI pixels, origin top-left) for the current screen size.
    static engine::Rect closeButtonRect();
    // Closes the house ad as its close button does.
    void CloseFullScreen();

    void update() override;
    void onGUI() override;

private:
    void finishVideo(bool watched);
    float autoClose() const;

    Card card_ = Card::None;
    float shownAt_ = 0;
    int adType_ = 0;
    std::function<void(bool)> videoDone_;
    std::shared_ptr<engine::Texture> white_, logo_;
    static inline engine::ContextRef<StandInAds> instance;
};

} // namespace gd
