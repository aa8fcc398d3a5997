// Registration of the analytics module's component types.
#pragma once

namespace gd {
// Registers ServerReqData, Integration, LevelStats and FirebaseManager, and the remote types
// they read (the APIData asset kind). Idempotent.
void registerAnalyticsTypes();
} // namespace gd
