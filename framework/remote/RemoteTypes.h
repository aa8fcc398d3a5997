// Registration of the remote documents' types (the device-status component and the APIData
// asset kind). Idempotent.
#pragma once

namespace gd {
void registerRemoteTypes();
}
