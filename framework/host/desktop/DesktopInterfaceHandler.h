// DesktopInterfaceHandler: the request interface where there is no host. It answers exactly as
// the host-less base does, except that ads are shown by the ad layer (the stand-in cards), a
// rewarded video answers its request with "Reward_true" once watched, and the leaderboard
// requests use the local leaderboard (Send_Score records, Show_Score opens its card), the
// achievements page is the local achievements card (Show_Achievement opens it; Send_Achievement is
// answered as the base does, the achievement being kept by the game), a vibration (Vibrate) is
// the device's own (engine::Device: the browser's vibration call, a log line on the desktop) and
// answers nothing, and the exit confirmation (ApplicationQuit) asks whether to quit (QuitDialog).
#pragma once

#include "framework/host/ExternalInterfaceHandler.h"

namespace gd {

class DesktopInterfaceHandler : public ExternalInterfaceHandler {
public:
    static void describe(engine::Describe<DesktopInterfaceHandler>& d);

    bool SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData = "",
                     ReceivedCallBack callback = {}) override;
};

// Makes ExternalInterfaceHandler::Instance() create the Android variant when a host bridge is
// installed and the desktop variant otherwise.
void installDesktopVariant();

} // namespace gd
