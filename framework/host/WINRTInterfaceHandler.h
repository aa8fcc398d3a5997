// WINRTInterfaceHandler: the request interface for a Windows host. Instead of calling the host
// it raises OnSendRequestEvent, which the Windows host code listens to, and it spaces
// full-screen ad events by a minimum time of its own.
#pragma once

#include <functional>
#include <map>

#include "framework/host/ExternalInterfaceHandler.h"

namespace gd {

// An event with (request type, text) arguments; listeners are called in the order added.
class SendRequestEvent {
public:
    using Listener = std::function<void(eEXTERNAL_REQ_TYPE, const std::string&)>;
    // Returns an id for remove().
    int add(Listener l);
    void remove(int id);
    bool hasListeners() const { return !listeners_.empty(); }
    void raise(eEXTERNAL_REQ_TYPE t, const std::string& text) const;

private:
    std::map<int, Listener> listeners_;
    int next_ = 1;
};

class WINRTInterfaceHandler : public ExternalInterfaceHandler {
public:
    static void describe(engine::Describe<WINRTInterfaceHandler>& d);

    SendRequestEvent OnSendRequestEvent;
    float _minTimeDurationBetweenAds = 30; // seconds
    float mfPrevTimeOfAdsDisplay = 0;      // seconds since the application started

    // Always false: the Windows host answers, if at all, through Receiver.
    bool SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData = "",
                     ReceivedCallBack callback = {}) override;
};

} // namespace gd
