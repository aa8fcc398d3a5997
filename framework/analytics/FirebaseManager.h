// FirebaseManager: prepares the analytics service when it starts and logs its "login" event
// once the service reports it is available, once a launch (not again on an engine that carries the
// launch on, engine::Application::continuesLaunch). One instance, kept across scene changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class FirebaseManager : public engine::Component {
public:
    static void describe(engine::Describe<FirebaseManager>& d);

    void awake() override;
    void start() override;
    void onDestroy() override;

    static inline engine::ContextRef<FirebaseManager> instance;
};

} // namespace gd
