// The free rewarded video's daily cycle and its reward.
#include "framework/ads/VideoAddsScript.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/GUIItem.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/remote/IsoTime.h"

namespace gd {

// Counts watched free videos, sets the count back to zero once a day and passes the reward to the
// revive screen. update() compares the clock with the stored reset time and either writes the time
// left into Timer or performs the reset. PlayFreeVideo sends the request, whose answer travels
// through UpdateRecievedStatus to VideoBtnClicked. The reset time and the count are kept in the
// preference store, so the cycle carries on across launches.
void VideoAddsScript::describe(engine::Describe<VideoAddsScript>& d) {
    d.field("Timer", &VideoAddsScript::Timer)
        .field("i", &VideoAddsScript::i)
        .method("SetVideoAdTime", &VideoAddsScript::SetVideoAdTime)
        .method("VideoBtnClicked", &VideoAddsScript::VideoBtnClicked)
        .method("PlayFreeVideo", &VideoAddsScript::PlayFreeVideo);
}

void VideoAddsScript::SetVideoAdTime(const std::string& n) { engine::Preferences::setString("VideoAdsTime", n); }
std::string VideoAddsScript::GetVideoAdTime() { return engine::Preferences::getString("VideoAdsTime", ""); }

void VideoAddsScript::ScheduleNextReset() { SetVideoAdTime(toIso8601(engine::Clock::now() + std::chrono::hours(24))); }

void VideoAddsScript::start() {
    instance = this;
    // Anything but "false" means a first run, which starts the first 24 hours.
    if (engine::Preferences::getString("FirstTime1", "") != "false") {
        engine::Preferences::setString("FirstTime1", "false");
        ScheduleNextReset();
    }
    i = engine::Preferences::getInt("PressCount", 0);
}

void VideoAddsScript::update() {
    auto now = engine::Clock::now();
    std::string stored = GetVideoAdTime();
    auto resetAt = parseIso8601(stored);
    if (!resetAt) {
        // This very text has already caused a reset, so it must not cause another one on every
        // frame.
        if (stored == unreadableHandled_) return;
        // A value that does not read back (older form, edited store) is taken as due now.
        engine::Log::warning("VideoAdsTime '" + engine::Json::brief(std::string_view(stored)) +
                             "' is not an ISO 8601 time; resetting the free video now");
    } else if (*resetAt - now > std::chrono::hours(24)) {
        // Never set this far ahead: written under a wrong clock, it would hold the reset back for years.
        engine::Log::warning("VideoAdsTime '" + stored + "' is more than a day ahead; resetting the free video now");
    } else if (now <= *resetAt) {
        // The parts are not padded: 3725 seconds left reads "1:2:5".
        auto left = std::chrono::duration_cast<std::chrono::seconds>(*resetAt - now).count();
        Timer = std::to_string((left / 3600) % 24) + ":" + std::to_string((left / 60) % 60) + ":" +
                std::to_string(left % 60);
        return;
    }
    i = 0;
    engine::Preferences::setInt("PressCount", 0);
    Timer = "00:00:00";
    // The next day is counted from now, not from the missed time, so three days away bring one
    // reset, not three.
    ScheduleNextReset();
    // Remembers the value as it reads back from the store. If even this fresh time cannot be
    // parsed, the check above stops the reset from repeating.
    unreadableHandled_ = GetVideoAdTime();
    if (engine::GameObject::find("Revive(Clone)")) {
        engine::GameObject* button = engine::GameObject::find("Revive(Clone)/FreeVideo");
        // The button is enabled again only if the revive screen is up and has one.
        if (auto* b = button ? button->getComponent<GUIItemButton>() : nullptr) b->setDisabled(false);
    }
}

void VideoAddsScript::UpdateRecievedStatus(eEXTERNAL_REQ_TYPE reqType, const std::string& requestedId,
                                           const std::string& receivedStatus) {
    // Only a video that was reported as watched and was requested with id "1", the one
    // PlayFreeVideo sends, earns the reward.
    if (reqType == eEXTERNAL_REQ_TYPE::Show_Video_Ads && receivedStatus == "true" && requestedId == "1")
        VideoBtnClicked();
}

void VideoAddsScript::VideoBtnClicked() {
    i += 1;
    engine::Preferences::setInt("PressCount",
                                engine::incrementSaturating(engine::Preferences::getInt("PressCount", 0)));
    if (engine::GameObject* revive = engine::GameObject::find("Revive(Clone)")) revive->sendMessage("VideoAddsChips");
}

void VideoAddsScript::PlayFreeVideo() {
    // The answer may arrive after this component is gone, so the callback holds a checked
    // reference instead of a bare pointer.
    engine::Ref<VideoAddsScript> self(this);
    ExternalInterfaceHandler::Instance()->SendRequest(
        eEXTERNAL_REQ_TYPE::Show_Video_Ads, "1",
        [self](eEXTERNAL_REQ_TYPE t, const std::string& id, const std::string& status) {
            if (self) self->UpdateRecievedStatus(t, id, status);
        });
}

} // namespace gd
