// The bridge's diagnostic panel: three columns of request buttons and the background-ads toggle.
#include "framework/host/Test.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/ui/GUI.h"
#include "framework/host/ExternalInterfaceHandler.h"

namespace gd {

// Draws a grid of buttons that send sample requests to the shared handler, after asking it to
// initialise at start. The grid is rebuilt on each onGUI call: every button claims the next row of
// its column, and a press sends its request within that same call. Only the video button passes a
// call-back, which logs the answer; the other answers are not looked at here. The last rows show
// and flip the background-ads state, which the handler holds, not the panel.
void Test::describe(engine::Describe<Test>& d) {
    d.field("width", &Test::width).field("height", &Test::height).field("isGamePlay", &Test::isGamePlay);
}

void Test::start() { ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Initialize, ""); }

void Test::ShowVideoAds(eEXTERNAL_REQ_TYPE eRequestType, const std::string&, const std::string& result) {
    engine::Log::debug("ShowVideoAds().....Data Received..." + result);
    if (eRequestType != eEXTERNAL_REQ_TYPE::Show_Video_Ads)
        engine::Log::debug("ShowVideoAds()....Invalid received Data");
}

void Test::onGUI() {
    using T = eEXTERNAL_REQ_TYPE;
    ExternalInterfaceHandler* h = ExternalInterfaceHandler::Instance();
    float w = static_cast<float>(width), ht = static_cast<float>(height);
    // With a width of 200 the columns start at 0, 210 and 410.
    float columnX[3] = {0, w + 10, 2 * w + 10};
    int row[3] = {0, 0, 0};
    auto pressed = [&](int column, const char* label) {
        // The row advances whether or not the button is pressed, so the order of the calls fixes
        // the layout: the third button of a column has y = 2 * 50 = 100. Skipping a call would
        // move up the ones below it.
        engine::Rect r(columnX[column], static_cast<float>(row[column]++) * ht, w, ht);
        return engine::GUI::button(r, label);
    };
    auto send = [&](T t, const std::string& text = "") { h->SendRequest(t, text); };

    if (pressed(0, "Submit Score _ int")) {
        send(T::Send_Score, "100");
        send(T::Send_Score, "100.01");
    }
    if (pressed(0, "Submit Score with LB")) send(T::Send_Score, "2_100");
    if (pressed(0, "Submit Achievement")) send(T::Send_Achievement, "1_80");
    if (pressed(0, "Submit Achievement_100%")) send(T::Send_Achievement, "1");
    if (pressed(0, "Submit Flurry")) send(T::Send_Flurry, "ssss");

    if (pressed(1, "FullAds")) send(T::Show_FullScreen_Ads, "1");
    if (pressed(1, "TopBannerAds")) send(T::Show_Banner_Top_Ads);
    if (pressed(1, "BottomBannerAds")) send(T::Show_Banner_Bottom_Ads);
    if (pressed(1, "HideBannerAds")) send(T::Hide_Banner_Ads);
    if (pressed(1, "Show PopUp")) send(T::ShowPopup, "Test_Displayed");
    if (pressed(1, "Show Score")) send(T::Show_Score);
    if (pressed(1, "Show Achievent")) send(T::Show_Achievement);
    if (pressed(1, "FaceBook")) send(T::LikeOnFacebook);
    if (pressed(1, "Twitter")) send(T::ShareOnTwitter);
    if (pressed(1, "MoreGames")) send(T::MoreGames);

    if (pressed(2, "Application Quit")) send(T::ApplicationQuit);
    if (pressed(2, "Rate Application")) send(T::RateApplication);
    if (pressed(2, "Submit Score _ float")) send(T::Send_Score, "100.05");
    // Calls the handler directly; no ShareScreen request is sent.
    if (pressed(2, "Share Screen")) h->CaptureScreenShot();
    if (pressed(2, "Show Video Ads")) {
        // The answer may come after the panel is gone, so the call-back holds a Ref and tests it
        // instead of capturing the bare pointer.
        engine::Ref<Test> self(this);
        h->SendRequest(T::Show_Video_Ads, "", [self](T t, const std::string& data, const std::string& result) {
            if (self) self->ShowVideoAds(t, data, result);
        });
    }
    // Read once before the toggle, so the label shows a flipped state only from the next onGUI
    // call.
    bool off = h->ExternalBackGroundAds() == eEXTERNAL_BackGround_FullAds::Deactivate;
    engine::Rect labelRect(columnX[2], static_cast<float>(row[2]++) * ht, w, ht);
    engine::GUI::label(labelRect, std::string("Background Ads State : ") + (off ? "Deactivate" : "Activate"));
    if (pressed(2, "ToggleGameState"))
        h->setExternalBackGroundAds(off ? eEXTERNAL_BackGround_FullAds::Activate
                                        : eEXTERNAL_BackGround_FullAds::Deactivate);
}

} // namespace gd
