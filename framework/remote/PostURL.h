// PostURL: records the game's installation on this device in the device-status store, once:
// it reads the device's record and, when it says "installed" false, writes {"installed":true}.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

// The device-status record's members, read as text.
struct parseJSON {
    std::string clicked;
    std::string installed;
};

class PostURL : public engine::Component {
public:
    static void describe(engine::Describe<PostURL>& d);

    // Its object survives scene loads: the loading scene is left while the requests may still
    // be running, and a routine ends with its component.
    void awake() override;
    void start() override;
    // Handles the record's body (read with a success status).
    void Processjson(const std::string& body);

    // Where the device identifier comes from (DeviceIdentifier::get by default); tests.
    static void setDeviceIdSource(std::function<std::string()> source);

    std::string mDeviceId = "0";
    std::string _GameId = "0";

private:
    engine::Routine GetValue();
    engine::Routine SendDeviceStatus();
    // The base address (ServerAddress::deviceStatusBase), the encoded identifiers and `suffix`.
    std::string RecordAddress(const std::string& suffix) const;
};

} // namespace gd
