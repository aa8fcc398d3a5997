// Registration of the platform bridge's component types.
#pragma once

namespace gd {
// Registers ExternalInterfaceHandler, AndroidInterfaceHandler, WINRTInterfaceHandler and Test,
// and the enum names of eEXTERNAL_REQ_TYPE. Idempotent.
void registerBridgeTypes();
} // namespace gd
