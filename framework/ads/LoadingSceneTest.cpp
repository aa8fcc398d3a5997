// LoadingSceneTest: start-up from the loading scene into the game scene.
#include "framework/ads/LoadingSceneTest.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/prefs/Preferences.h"
#include "framework/ads/GameAdsHandler.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/remote/ServerAddress.h"

namespace gd {

void LoadingSceneTest::describe(engine::Describe<LoadingSceneTest>& d) {
    d.field("_GameLink", &LoadingSceneTest::_GameLink)
        .field("_RunOnStart", &LoadingSceneTest::_RunOnStart)
        .method("LoadGamePlayIos", &LoadingSceneTest::LoadGamePlayIos);
}

void LoadingSceneTest::awake() {
    if (_GameLink.empty()) _GameLink = ServerAddress::adStatus();
}

void LoadingSceneTest::start() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Hide_Banner_Ads, "");
    if (_RunOnStart) LoadGamePlayIos();
}

void LoadingSceneTest::LoadGamePlayIos() {
    // Any stored value but 1 (a damaged or foreign value included) means "not yet read", so the
    // start always moves on to the game scene.
    if (engine::Preferences::getInt("GameAdsStatusUpdate", 0) == 1) {
        ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Initialize, "");
        engine::SceneManager::loadScene(1);
    } else {
        GameAdsHandler::Instance()->AdsInit(_GameLink);
    }
}

} // namespace gd
