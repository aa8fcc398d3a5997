// FirebaseManager: the analytics service's dependency check and its "login" event.
#include "framework/analytics/FirebaseManager.h"

#include "engine/core/Time.h"

#include "framework/analytics/AnalyticsServices.h"
#include "framework/analytics/SingleInstance.h"

namespace gd {

void FirebaseManager::describe(engine::Describe<FirebaseManager>&) {}

void FirebaseManager::awake() { keepSingleInstance(*this, instance); }

void FirebaseManager::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void FirebaseManager::start() {
    // Once a launch: a fresh engine that carries the launch on has logged in already.
    if (instance.get() != this || engine::Application::continuesLaunch()) return;
    // The completion may run on the service's own thread: it touches nothing of this component,
    // only the service (whose logEvent is safe on any thread).
    AnalyticsServices::firebase().checkAndFixDependencies([](bool available) {
        if (available) AnalyticsServices::firebase().logEvent("login");
    });
}

} // namespace gd
