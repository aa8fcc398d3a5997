// Registers the remote-configuration and analytics components and the APIData asset kind.
#include "framework/remote/RemoteTypes.h"

#include "engine/core/Registry.h"
#include "framework/remote/APIData.h"
#include "framework/remote/FirebaseManager.h"
#include "framework/remote/GameAdsHandler.h"
#include "framework/remote/Integration.h"
#include "framework/remote/LevelStats.h"
#include "framework/remote/LoadingOverlay.h"
#include "framework/remote/LoadingSceneTest.h"
#include "framework/remote/PostURL.h"
#include "framework/remote/ServerReqData.h"
#include "framework/remote/Share.h"

namespace gd {

void registerRemoteTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    APIData::registerLoader();
    engine::Registry::add<LoadingSceneTest>("LoadingSceneTest");
    engine::Registry::add<LoadingOverlay>("LoadingOverlay");
    engine::Registry::add<GameAdsHandler>("GameAdsHandler");
    engine::Registry::add<PostURL>("PostURL");
    engine::Registry::add<ServerReqData>("ServerReqData");
    engine::Registry::add<Integration>("Integration");
    engine::Registry::add<LevelStats>("LevelStats");
    engine::Registry::add<FirebaseManager>("FirebaseManager");
    engine::Registry::add<share>("share");
}

} // namespace gd
