// Integration: decides once per device whether it is registered for each attribution service,
// starts Singular and Adjust after a set number of closed full-screen ads, and sends the level,
// session and ad-count milestone events. One instance, kept across scene changes; it listens to
// the ad layer's closed full-screen ads while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/remote/APIData.h"

namespace gd {

class Integration : public engine::Component {
public:
    static void describe(engine::Describe<Integration>& d);

    void awake() override;
    void onDestroy() override;

    // First-launch registration for each service (by the local time of day's second), then
    // InitSDK.
    void Initialized();
    // Starts the services already unlocked on this device.
    void StartSDK();
    // The ad-count trigger: starts a registered service once its closed-ads threshold is reached.
    void InitSDK();
    void AdcountImpression(std::int32_t addcount);
    void OnLevelReached(std::int32_t level);
    void OnSessionReached(std::int32_t session);

    std::shared_ptr<APIData> apiData;
    std::string SingularKey = "Singular", KochavaKey = "Kochava", TenjinKey = "Tenjin", AdjustKey = "Adjust";
    std::string FirstTime = "FirstTime", Registered = "Registered", NotRegistered = "NotRegistered";
    std::string SingularRegInit = "SingularRegInit", KochavaRegInit = "KochavaRegInit", TenjinRegInit = "TenjinRegInit",
                AdjustRegInit = "AdjustRegInit";

    static inline engine::ContextRef<Integration> instance;

private:
    void StartAdjust();

    // Started in this run, by the trigger or by StartSDK.
    bool singularStarted_ = false;
    bool adjustStarted_ = false;
};

} // namespace gd
