// GameAdsHandler: reads the remote ad-status document once, then initialises the platform
// bridge and loads the game scene. Made on first use on its own object "GameAdsHandler" in the
// current scene (it does not survive a scene change).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

// The ad-status document's one member read: "ads", as text.
struct ParseJSON {
    std::string _GameAds;
};

class GameAdsHandler : public engine::Component {
public:
    static void describe(engine::Describe<GameAdsHandler>& d);

    // The instance; made on first use. Not owned by the caller.
    static GameAdsHandler* Instance();

    // Stores the document's address and starts the read.
    void AdsInit(const std::string& pGameLink);
    // Handles a reply body that arrived with a success status.
    void Processjson(const std::string& jsonString);

    void onDestroy() override;

    std::string _GameLink;
    bool _DebugMode = false;

private:
    engine::Routine GameAdsStatus();
    // The read did not give a usable reply: the game goes on without the bridge initialised
    // and "GameAdsStatusUpdate" stays 0, so the next start reads again.
    void Fail(const std::string& why);

    static inline engine::ContextRef<GameAdsHandler> instance;
};

} // namespace gd
