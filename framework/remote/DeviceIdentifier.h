// The device identifier: a random 128-bit identifier in hexadecimal, made at the first start
// and kept in the file "device-id" of the user's data folder, so it stays the same across runs.
#pragma once

#include <string>

namespace gd::DeviceIdentifier {

// userDataFolder()/device-id, or empty when there is no user data folder.
std::string path();
// The stored identifier, made and stored first when there is none (or the file does not hold
// one). Empty when it can be neither read nor stored: a device without a stable identifier has
// none at all rather than a new one at every start.
std::string get();

} // namespace gd::DeviceIdentifier
