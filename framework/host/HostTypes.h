// Registration of the host module's component types.
#pragma once

namespace gd {
// Registers ExternalInterfaceHandler, AndroidInterfaceHandler, WINRTInterfaceHandler and Test,
// and the enum names of eEXTERNAL_REQ_TYPE. Idempotent.
void registerHostTypes();
} // namespace gd
