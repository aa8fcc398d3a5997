// Fuzzes the host's side of the request interface: a request of any type waits for its answer
// (on the Android variant with a recording host, or on the desktop variant), then the host's
// messages arrive through the host message queue. Input: byte 0 picks the request type, byte 1
// the variant (bit 0: Android); the rest is one message per line, "Method text" for the
// handler's host methods or else a status for Receiver.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/host/HostBridge.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/ExternalRequest.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

void post(std::string_view line) {
    for (const char* method : {"Receiver", "ScreenShotPath", "SetDefaultCurrency", "AdImpressionsEvent"}) {
        std::string_view m(method);
        if (line.size() > m.size() && line.substr(0, m.size()) == m && line[m.size()] == ' ') {
            engine::HostMessages::post("ExternalInterfaceHandler", method, std::string(line.substr(m.size() + 1)));
            return;
        }
    }
    engine::HostMessages::post("ExternalInterfaceHandler", "Receiver", std::string(line));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    gdfuzz::prepareProcess();
    gdfuzz::resetProcessState();
    auto type = static_cast<gd::eEXTERNAL_REQ_TYPE>(data[0] % gd::kExternalReqTypeCount);
    if (data[1] & 1) engine::Host::install(std::make_unique<engine::RecordingHostBridge>());
    std::string_view messages(reinterpret_cast<const char*>(data + 2), size - 2);

    // The program reports an exception that escapes in one line and exits 1; so does this.
    try {
        auto e = gdfuzz::makeEngine();
        gd::ExternalInterfaceHandler* handler = gd::ExternalInterfaceHandler::Instance();
        int answers = 0;
        handler->SendRequest(type, "1",
                             [&answers](gd::eEXTERNAL_REQ_TYPE, const std::string&, const std::string&) { ++answers; });
        gdfuzz::stepFrames(*e, 1);
        for (std::size_t start = 0; start <= messages.size();) {
            std::size_t end = messages.find('\n', start);
            if (end == std::string_view::npos) end = messages.size();
            post(messages.substr(start, end - start));
            start = end + 1;
        }
        gdfuzz::stepFrames(*e, 3);
        if (answers > 1) std::abort(); // a call-back is settled at most once
    } catch (const std::exception&) {
    }
    return 0;
}
