// The Windows request interface: requests become events for the host code.
#include "framework/host/WINRTInterfaceHandler.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"

namespace gd {

// Passes requests on as events: SendRequest stores the call-back, then raises OnSendRequestEvent
// for the types it forwards, and an answer has to come back through Receiver. Ids only rise and
// the map is sorted by id, which keeps listeners in the order they were added.
int SendRequestEvent::add(Listener l) {
    listeners_.emplace(next_, std::move(l));
    return next_++;
}

void SendRequestEvent::remove(int id) { listeners_.erase(id); }

void SendRequestEvent::raise(eEXTERNAL_REQ_TYPE t, const std::string& text) const {
    // A listener removed during the raise is therefore still called this time, and one added is
    // first called at the next raise.
    auto copy = listeners_; // a listener may add or remove listeners
    for (auto& [id, l] : copy) l(t, text);
}

void WINRTInterfaceHandler::describe(engine::Describe<WINRTInterfaceHandler>& d) {
    d.inherit<ExternalInterfaceHandler>().field("_minTimeDurationBetweenAds",
                                                &WINRTInterfaceHandler::_minTimeDurationBetweenAds);
}

bool WINRTInterfaceHandler::SendRequest(eEXTERNAL_REQ_TYPE t, const std::string& text, ReceivedCallBack callback) {
    using T = eEXTERNAL_REQ_TYPE;
    // Unlike the other variants, every request replaces the pending call-back, even with none.
    mePrevRequestedType = t;
    mPrevRequestedData = text;
    OnCallBack = std::move(callback);
    switch (t) {
    case T::Show_Banner_Top_Ads:
    case T::Show_Banner_Bottom_Ads:
    case T::Hide_Banner_Ads:
    case T::Send_Score:
    case T::Send_Achievement:
    case T::Show_Score:
    case T::Show_Achievement:
    case T::ShowPopup:
    case T::LikeOnFacebook:
    case T::ShareOnTwitter:
    case T::MoreGames:
    case T::ApplicationQuit:
    case T::sendLiveTileNotify:
        if (OnSendRequestEvent.hasListeners()) OnSendRequestEvent.raise(t, text);
        break;
    case T::Show_FullScreen_Ads: {
        float now = engine::Time::realtimeSinceStartup();
        // The stored time starts at 0, so with the default 30 an ad request at 30 s is held back
        // and one at 31 s passes; the next must come after 61 s. The time moves even when nobody
        // listens.
        if (now - mfPrevTimeOfAdsDisplay > _minTimeDurationBetweenAds) {
            mfPrevTimeOfAdsDisplay = now;
            if (OnSendRequestEvent.hasListeners()) OnSendRequestEvent.raise(t, text);
        }
        break;
    }
    // Other types, Show_Video_Ads among them, raise no event, though their call-back has already
    // replaced the pending one.
    default: break;
    }
    return false;
}

} // namespace gd
