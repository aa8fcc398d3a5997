// VideoAddsScript: the daily cycle of the free rewarded video. It counts the rewarded videos
// watched and, every 24 hours, resets the count and enables the revive screen's free-video
// button again; a watched video hands its reward to the revive screen.
//
// Reaches into the game by name only: the revive screen object "Revive(Clone)", its button
// "Revive(Clone)/FreeVideo" (a GUIItemButton) and its ReviveScript's "VideoAddsChips".
// Dates come from engine::Clock, so tests set the time.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/host/ExternalRequest.h"

namespace gd {

class VideoAddsScript : public engine::Component {
public:
    static void describe(engine::Describe<VideoAddsScript>& d);

    static inline engine::ContextRef<VideoAddsScript> instance;
    std::string Timer;  // time left until the next reset, "h:m:s"
    std::int32_t i = 0; // in-memory copy of the watched count

    void start() override;
    void update() override;

    // The stored reset time, as ISO 8601 UTC text.
    void SetVideoAdTime(const std::string& n);
    std::string GetVideoAdTime();
    // Shaped as ReceivedCallBack: counts and rewards (Show_Video_Ads, "1", "true") only.
    void UpdateRecievedStatus(eEXTERNAL_REQ_TYPE reqType, const std::string& requestedId,
                              const std::string& receivedStatus);
    void VideoBtnClicked();
    // The free-video button's action: asks for a rewarded video with the text "1" and
    // UpdateRecievedStatus as its call-back.
    void PlayFreeVideo();

private:
    void ScheduleNextReset();
    // The unreadable reset time this instance has reset for and stored: a clock outside the
    // years a reset time can hold writes one that does not read back either, and it is not
    // warned about and reset again every frame.
    std::string unreadableHandled_;
};

} // namespace gd
