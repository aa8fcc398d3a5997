// The awake step of the analytics components that live once per run (FirebaseManager,
// Integration, LevelStats, ServerReqData): the first one is published and kept across scene
// changes; a later one, from a scene loaded again, removes its own object. Main thread only.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace gd {

// Publishes `self` in `instance` and keeps its object across scene loads, unless another is
// published already: then destroys self's object and returns false.
template <class T>
bool keepSingleInstance(T& self, engine::ContextRef<T>& instance) {
    if (instance && instance.get() != &self) {
        engine::destroy(&self.gameObject());
        return false;
    }
    instance = engine::Ref<T>(&self);
    self.gameObject().dontDestroyOnLoad();
    return true;
}

} // namespace gd
