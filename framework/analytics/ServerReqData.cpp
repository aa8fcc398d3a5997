// ServerReqData: the server document at start.
#include "framework/analytics/ServerReqData.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "framework/analytics/Integration.h"
#include "framework/analytics/SingleInstance.h"
#include "framework/remote/RemoteText.h"
#include "framework/remote/ServerAddress.h"

namespace gd {

// Reads the server document once and turns it into settings for the attribution services. On the
// published instance start launches Fetch, which waits for the reply and passes its body to Apply.
// Apply parses it, fills apiData and only then calls Integration. A failure before that point ends
// with a log line and leaves apiData as it was.
void ServerReqData::describe(engine::Describe<ServerReqData>& d) {
    d.field("apiData", &ServerReqData::apiData)
        .field("url", &ServerReqData::url)
        .field("TestMode", &ServerReqData::TestMode);
}

void ServerReqData::awake() {
    if (!keepSingleInstance(*this, instance)) return;
    if (url.empty()) url = ServerAddress::serverData();
}

void ServerReqData::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void ServerReqData::start() {
    // Once a launch: the document read at the launch's start is in the configuration already.
    if (instance.get() == this && !engine::Application::continuesLaunch()) startRoutine(Fetch());
}

engine::Routine ServerReqData::Fetch() {
    if (url.empty()) {
        engine::Log::debug("server document not read (no address set)");
        co_return;
    }
    engine::HttpRequest request = engine::Http::get(url);
    co_await request.wait();
    // Only a success status with a readable object is used: an error page or a garbled reply
    // would otherwise zero the thresholds and decide the once-per-device registration.
    if (!request.result().ok()) {
        engine::Log::debug("server document not read (" + request.result().error + ")");
        co_return;
    }
    Apply(request.result().body);
}

bool ServerReqData::Apply(const std::string& body) {
    engine::Log::debug("json" + RemoteText::maskedReply(body));
    std::string why;
    auto parsed = ServerData::parse(body, why, TestMode);
    if (!parsed) {
        engine::Log::warning("server document ignored: " + why);
        return false;
    }
    // Stored before the apiData test, so serverData holds the new document even when that test
    // makes Apply return false.
    serverData = *parsed;
    if (!apiData) {
        engine::Log::warning("server document not applied: ServerReqData has no apiData");
        return false;
    }
    serverData.applyTo(*apiData);
    if (TestMode) {
        APIData& a = *apiData;
        // In test mode one time and one ad count replace the separate values of all four services.
        // This is done before the Integration calls below, so they come after the final settings
        // are in place.
        a.SingularTime = a.TenjinTime = a.KochavaTime = a.AdjustTime = a.TestingTime;
        a.SingularAdCount = a.TenjinAdCount = a.KochavaAdCount = a.AdjustAdCount = a.TestingAdCount;
    }
    if (Integration* integration = Integration::instance.get()) {
        // The order matters: Initialized settles the device's registration, and StartSDK then
        // starts what is unlocked. With no Integration published the settings are still applied
        // and the result is true.
        integration->Initialized();
        integration->StartSDK();
    }
    return true;
}

} // namespace gd
