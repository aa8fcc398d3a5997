// Test: a developer's panel for trying the host bridge by hand. Placed in a scene, it draws a
// grid of immediate-GUI buttons, each sending one request through ExternalInterfaceHandler.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/host/ExternalRequest.h"

namespace gd {

class Test : public engine::Component {
public:
    static void describe(engine::Describe<Test>& d);

    std::int32_t width = 200; // pixels, every button
    std::int32_t height = 50; // pixels, every button
    bool isGamePlay = false;  // kept for layouts; nothing reads it

    void start() override;
    void onGUI() override;

    // The call-back of the panel's video request.
    void ShowVideoAds(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strRequestedData, const std::string& result);
};

} // namespace gd
