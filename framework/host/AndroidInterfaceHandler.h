// AndroidInterfaceHandler: the request interface on Android. Each request becomes a call of a
// static method of the host's Java bridge class through the installed engine::HostBridge (the
// JNI bridge on a device); the host answers with the message Receiver, handled by the base.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "framework/host/ExternalInterfaceHandler.h"

namespace gd {

class AndroidInterfaceHandler : public ExternalInterfaceHandler {
public:
    static void describe(engine::Describe<AndroidInterfaceHandler>& d);

    // The Java class every call goes to (the bridge itself holds the handle).
    static constexpr const char* javaClass = "com.korvangames.vexilandroid.JarClass";

    bool SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData = "",
                     ReceivedCallBack callback = {}) override;
    // Writes the frame as PNG to the host's screenshot path, then asks the host to share it.
    void CaptureScreenShot() override;
    void ScheduleLocalNotification(int hours, int minutes, int seconds, const std::string& message,
                                   bool isClearAllNotifications, bool isRepeat) override;

    // Texts of the notifications scheduled in this process; a text's position is its number.
    std::optional<std::vector<std::string>> mArrNotificationMessages;

private:
    // Calls through the installed host bridge; logged and skipped when there is none.
    void call(const std::string& method, const std::vector<engine::HostArg>& args = {});
    // Send_Score / ShareScore: "board_score" or "score"; nothing is sent for a bad number.
    void sendScore(const std::string& method, const std::string& text);
};

} // namespace gd
