// Registration of the platform bridge's component types.
#include "framework/bridge/BridgeTypes.h"

#include "framework/bridge/AndroidInterfaceHandler.h"
#include "framework/bridge/Test.h"
#include "framework/bridge/WINRTInterfaceHandler.h"

namespace gd {

// Makes the bridge's component types and the names of its request enum known to the engine's
// registry.
void registerBridgeTypes() {
    std::vector<std::string> names;
    // Names are added in order of value from 0, so names[i] belongs to the enumerator with value
    // i. An enumerator added later must keep the values free of gaps and be covered by
    // kExternalReqTypeCount.
    for (int i = 0; i < kExternalReqTypeCount; ++i) names.push_back(toString(static_cast<eEXTERNAL_REQ_TYPE>(i)));
    engine::Registry::addEnumNames(typeid(eEXTERNAL_REQ_TYPE), names);
    engine::Registry::add<ExternalInterfaceHandler>("ExternalInterfaceHandler");
    engine::Registry::add<AndroidInterfaceHandler>("AndroidInterfaceHandler");
    engine::Registry::add<WINRTInterfaceHandler>("WINRTInterfaceHandler");
    engine::Registry::add<Test>("Test");
}

} // namespace gd
