// Internal: the enabled components of one render type (cameras, renderers, lights, trails), kept
// by the components themselves so the render system does not walk every object each frame.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::detail {

// Components of type T between their onEnable and onDisable (or destruction), in the order
// they were enabled. Main thread only.
template <class T>
std::vector<T*>& enabledList() {
    static std::vector<T*> list;
    return list;
}

template <class T>
void listAdd(T* c) {
    auto& l = enabledList<T>();
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
}

template <class T>
void listRemove(T* c) {
    auto& l = enabledList<T>();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}

// True when the component is active and enabled and lives in a scene of the current engine
// (tests may keep components of an older engine alive while a newer one runs).
inline bool inCurrentEngine(const Component& c) {
    if (!Engine::hasCurrent() || !c.isActiveAndEnabled()) return false;
    Engine& e = Engine::current();
    const Scene* s = &c.gameObject().scene();
    return s == &e.activeScene() || s == &e.persistentScene();
}

} // namespace engine::detail
