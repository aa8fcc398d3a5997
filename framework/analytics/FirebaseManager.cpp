// FirebaseManager: the analytics service's dependency check and its "login" event.
#include "framework/analytics/FirebaseManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/analytics/AnalyticsServices.h"

namespace gd {

void FirebaseManager::describe(engine::Describe<FirebaseManager>&) {}

void FirebaseManager::awake() {
    if (instance && instance.get() != this) {
        engine::destroy(&gameObject());
        return;
    }
    instance = engine::Ref<FirebaseManager>(this);
    gameObject().dontDestroyOnLoad();
}

void FirebaseManager::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void FirebaseManager::start() {
    if (instance.get() != this) return;
    // The completion may run on the service's own thread: it touches nothing of this component,
    // only the service (whose logEvent is safe on any thread).
    AnalyticsServices::firebase().checkAndFixDependencies([](bool available) {
        if (available) AnalyticsServices::firebase().logEvent("login");
    });
}

} // namespace gd
