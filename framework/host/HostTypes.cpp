// Registration of the host module's component types.
#include "framework/host/HostTypes.h"

#include "framework/host/AndroidInterfaceHandler.h"
#include "framework/host/Test.h"
#include "framework/host/WINRTInterfaceHandler.h"

namespace gd {

// Puts the request interfaces and the test panel into the engine's type registry, along with the
// request types' names.
void registerHostTypes() {
    std::vector<std::string> names;
    // Entry i has to name value i, which holds because the enumerators run without gaps from 0 to
    // kExternalReqTypeCount - 1.
    for (int i = 0; i < kExternalReqTypeCount; ++i) names.push_back(toString(static_cast<eEXTERNAL_REQ_TYPE>(i)));
    engine::Registry::addEnumNames(typeid(eEXTERNAL_REQ_TYPE), names);
    engine::Registry::add<ExternalInterfaceHandler>("ExternalInterfaceHandler");
    engine::Registry::add<AndroidInterfaceHandler>("AndroidInterfaceHandler");
    engine::Registry::add<WINRTInterfaceHandler>("WINRTInterfaceHandler");
    engine::Registry::add<Test>("Test");
}

} // namespace gd
