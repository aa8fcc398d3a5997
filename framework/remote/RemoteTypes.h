// Registration of the remote-configuration and analytics types (components and the APIData
// asset kind). Idempotent.
#pragma once

namespace gd {
void registerRemoteTypes();
}
