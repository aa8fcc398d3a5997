// GameAdsHandler: the ad-status read at start-up and what follows it.
#include "framework/ads/GameAdsHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/prefs/Preferences.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/remote/RemoteText.h"

namespace gd {

// Fetches the ad-status document and then loads scene 1, on success and failure alike. AdsInit
// starts the GameAdsStatus routine, which waits for the HTTP result and hands a successful body to
// Processjson. A usable reply gets the bridge initialised and "GameAdsStatusUpdate" set to 1; a
// failed request or malformed body only loads the scene.
void GameAdsHandler::describe(engine::Describe<GameAdsHandler>& d) {
    d.field("_GameLink", &GameAdsHandler::_GameLink)
        .field("_DebugMode", &GameAdsHandler::_DebugMode)
        .method("AdsInit", &GameAdsHandler::AdsInit)
        .method("Processjson", &GameAdsHandler::Processjson);
}

GameAdsHandler* GameAdsHandler::Instance() {
    if (GameAdsHandler* h = instance.get()) return h;
    engine::GameObject* obj = engine::Engine::current().createGameObject("GameAdsHandler");
    instance = engine::Ref<GameAdsHandler>(obj->addComponent<GameAdsHandler>());
    return instance.get();
}

// Clears the shared reference only when it points at this object, so an old handler destroyed late
// does not wipe out a newer one.
void GameAdsHandler::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void GameAdsHandler::AdsInit(const std::string& pGameLink) {
    _GameLink = pGameLink;
    startRoutine(GameAdsStatus());
}

engine::Routine GameAdsHandler::GameAdsStatus() {
    engine::HttpRequest request = engine::Http::get(_GameLink);
    co_await request.wait();
    const engine::HttpResult& r = request.result();
    // With an empty address the log names that cause instead of the request's own error text.
    if (!r.ok()) {
        if (_DebugMode) engine::Log::debug("NULL");
        engine::Log::debug("ad status not read (" + (_GameLink.empty() ? std::string("no address set") : r.error) +
                           ")");
        engine::SceneManager::loadScene(1);
        co_return;
    }
    Processjson(r.body);
    if (_DebugMode) engine::Log::debug("LoadLevel");
}

void GameAdsHandler::Fail(const std::string& why) {
    engine::Log::warning("ad status reply ignored: " + why);
    engine::SceneManager::loadScene(1);
}

void GameAdsHandler::Processjson(const std::string& jsonString) {
    if (_DebugMode) engine::Log::debug(RemoteText::maskedReply(jsonString));
    // A body that is exactly the text null skips parsing and still counts as a completed read.
    if (jsonString != "null") {
        std::string why;
        auto doc = engine::Json::parse(jsonString, &why);
        if (!doc) return Fail(why);
        if (!doc->is_object() || !doc->contains("ads")) return Fail("not a JSON object with an \"ads\" member");
        ParseJSON parsed{engine::Json::asText(doc->at("ads"))};
        engine::Log::debug(RemoteText::maskedPart(*doc, parsed._GameAds));
    }
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Initialize, "");
    engine::SceneManager::loadScene(1);
    // LoadingSceneTest tests this value at the next start and skips the read when it is 1.
    engine::Preferences::setInt("GameAdsStatusUpdate", 1);
}

} // namespace gd
