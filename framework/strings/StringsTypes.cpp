/*
 * Ties the name "LocalizedText" to its class in the engine registry.
 */
#include "framework/strings/StringsTypes.h"

#include "engine/core/Registry.h"
#include "framework/strings/LocalizedText.h"

namespace gd {

void registerStringsTypes() { engine::Registry::add<LocalizedText>("LocalizedText"); }

} // namespace gd
