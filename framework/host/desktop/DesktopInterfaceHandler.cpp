// The desktop request interface: the base's answers, with ads and leaderboard as local stand-ins.
#include "framework/host/desktop/DesktopInterfaceHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "framework/ads/AdLayer.h"
#include "framework/host/AndroidInterfaceHandler.h"
#include "framework/host/desktop/QuitDialog.h"
#include "framework/social/Achievements.h"
#include "framework/social/LocalLeaderboard.h"

namespace gd {

// Answers requests locally when no host is present. Full-screen ads and rewarded videos go to the
// ad layer; score and quit requests first do their local part and are then passed on to the base,
// as are the remaining types. The video branch stores the call-back before showing anything, since
// Receiver delivers the result later.
void DesktopInterfaceHandler::describe(engine::Describe<DesktopInterfaceHandler>& d) {
    d.inherit<ExternalInterfaceHandler>();
}

bool DesktopInterfaceHandler::SendRequest(eEXTERNAL_REQ_TYPE t, const std::string& strData, ReceivedCallBack callback) {
    using T = eEXTERNAL_REQ_TYPE;
    switch (t) {
    case T::Show_FullScreen_Ads:
    case T::Show_DirectFullScreen_Ads: {
        engine::Log::debug(std::string(".....Editor Mode....") + toString(t) + " " + strData);
        RememberCallBack(t, strData, callback);
        if (t == T::Show_FullScreen_Ads && !mAdsHander.IsAdsDisplayAllowed(t)) return true;
        auto type = parseInt32(strData);
        if (type)
            Ads::layer().showFullScreen(*type);
        else
            engine::Log::debug("Full Ads Request : Type Missing");
        AdImpressionsEvent(strData);
        return type.has_value(); // no ad was shown without a type
    }
    case T::Show_Video_Ads: {
        engine::Log::debug(std::string(".....Editor Mode....") + toString(t) + " " + strData);
        if (Ads::layer().isShowing()) {
            // A second press while a card is up would replace the call-back of the video that
            // is playing, and its reward would find nobody to give it to.
            engine::Log::debug("stand-in ads: a card is already showing; video request ignored");
            return true;
        }
        RememberCallBack(t, strData, callback);
        engine::Ref<DesktopInterfaceHandler> self(this);
        bool shown = Ads::layer().showRewarded([self](bool watched) {
            if (self) self->Receiver(watched ? "Reward_true" : "Reward_false");
        });
        if (!shown) Receiver("Reward_false");
        return true;
    }
    case T::Send_Score:
        LocalLeaderboard::recordScoreText(strData);
        return ExternalInterfaceHandler::SendRequest(t, strData, std::move(callback));
    case T::Show_Score:
        LocalLeaderboard::Instance()->Open();
        return ExternalInterfaceHandler::SendRequest(t, strData, std::move(callback));
    case T::Show_Achievement:
        AchievementsCard::Instance()->Open();
        return ExternalInterfaceHandler::SendRequest(t, strData, std::move(callback));
    case T::Vibrate:
        // The device's own call: the browser's on a phone; a desktop has no motor and says so.
        // Nothing answers it, so a call-back pending for another request stays pending.
        if (auto ms = parseInt32(strData); ms && *ms > 0) engine::Device::vibrate(*ms);
        return true;
    case T::ApplicationQuit:
        QuitDialog::Instance()->Open();
        return ExternalInterfaceHandler::SendRequest(t, strData, std::move(callback));
    default: return ExternalInterfaceHandler::SendRequest(t, strData, std::move(callback));
    }
}

void installDesktopVariant() {
    ExternalInterfaceHandler::setVariantFactory([](engine::GameObject& o) -> ExternalInterfaceHandler* {
        // The bridge is looked up when the factory runs, not when the factory is installed, so a
        // host bridge must be in place before the interface object is made.
        if (engine::Host::bridge()) return o.addComponent<AndroidInterfaceHandler>();
        return o.addComponent<DesktopInterfaceHandler>();
    });
}

} // namespace gd
