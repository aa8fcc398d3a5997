// Registration of the analytics module's component types.
#include "framework/analytics/AnalyticsTypes.h"

#include "engine/core/Registry.h"
#include "framework/analytics/FirebaseManager.h"
#include "framework/analytics/Integration.h"
#include "framework/analytics/LevelStats.h"
#include "framework/analytics/ServerReqData.h"
#include "framework/remote/RemoteTypes.h"

namespace gd {

// Enters the four analytics components in the engine's registry under their names as text, after
// the remote types, so a caller needs just this one call to have both sets.
void registerAnalyticsTypes() {
    registerRemoteTypes();
    engine::Registry::add<ServerReqData>("ServerReqData");
    engine::Registry::add<Integration>("Integration");
    engine::Registry::add<LevelStats>("LevelStats");
    engine::Registry::add<FirebaseManager>("FirebaseManager");
}

} // namespace gd
