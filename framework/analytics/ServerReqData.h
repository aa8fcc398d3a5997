// ServerReqData: reads the server document of attribution settings at start, copies it into the
// APIData asset (in memory, for the rest of the process), then lets Integration register the
// device and start the services. One instance, kept across scene changes; once a launch (an
// engine that carries the launch on, engine::Application::continuesLaunch, reads nothing).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "framework/remote/APIData.h"

namespace gd {

class ServerReqData : public engine::Component {
public:
    static void describe(engine::Describe<ServerReqData>& d);

    // Single instance: a later one destroys its object. An empty url takes
    // ServerAddress::serverData() (the setting "serverDataUrl", else the game's server).
    void awake() override;
    void start() override;
    void onDestroy() override;

    // Applies a reply that came with a success status; false (after a log line) when it is
    // not a readable document, and nothing changes.
    bool Apply(const std::string& body);

    ServerData serverData;
    std::shared_ptr<APIData> apiData;
    std::string url;
    bool TestMode = false;

    static inline engine::ContextRef<ServerReqData> instance;

private:
    engine::Routine Fetch();
};

} // namespace gd
