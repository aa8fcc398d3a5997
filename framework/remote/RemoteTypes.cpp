// Registers the device-status component and the APIData asset kind.
#include "framework/remote/RemoteTypes.h"

#include "engine/core/Registry.h"
#include "framework/remote/APIData.h"
#include "framework/remote/PostURL.h"

namespace gd {

void registerRemoteTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    APIData::registerLoader();
    engine::Registry::add<PostURL>("PostURL");
}

} // namespace gd
