// Fuzzes every reader of a remote reply body: the ad-status document, the device-status record,
// the server document (parsed and applied to the analytics layer of the loading scene), the JSON
// decoder, and the log's bounding and masking of a reply. Each gets the same body as if it
// came with a success status; then the loading scene runs on for a few frames.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Layout.h"
#include "framework/ads/GameAdsHandler.h"
#include "framework/analytics/ServerReqData.h"
#include "framework/remote/APIData.h"
#include "framework/remote/JSONObjectExt.h"
#include "framework/remote/PostURL.h"
#include "framework/remote/RemoteText.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gdfuzz::prepareProcess();
    gdfuzz::resetProcessState();
    const std::string body(reinterpret_cast<const char*>(data), size);

    (void)gd::RemoteText::forLog(body);
    (void)gd::RemoteText::maskedReply(body);
    if (auto doc = engine::Json::parse(body)) (void)gd::RemoteText::maskedPart(*doc, body);
    (void)gd::JSONObjectExt::decode(body);
    std::string why;
    if (auto server = gd::ServerData::parse(body, why)) {
        gd::APIData api;
        server->applyTo(api);
    }

    // The program reports an exception that escapes in one line and exits 1; so does this.
    try {
        // Every address is empty in the shipped settings: no request leaves the process.
        auto e = gdfuzz::makeEngine();
        // The readers' hand-over to the game scene (build index 1) opens the small launch scene
        // instead: the game itself is the stored-preferences harness's ground, and is slow.
        e->setSceneSource(engine::Layout::sceneSource({"Launch", "Launch", "Loading"}));
        if (!e->loadSceneNow("Loading").empty()) std::abort(); // the shipped scene must load
        gdfuzz::stepFrames(*e, 1);
        if (gd::ServerReqData* server = gd::ServerReqData::instance.get()) server->Apply(body);
        if (engine::GameObject* obj = engine::GameObject::find("PostURL"))
            if (auto* post = obj->getComponent<gd::PostURL>()) post->Processjson(body);
        gd::GameAdsHandler::Instance()->Processjson(body);
        gdfuzz::stepFrames(*e, 2);
    } catch (const std::exception&) {
    }
    return 0;
}
