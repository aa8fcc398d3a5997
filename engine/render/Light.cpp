// The directional light component.
#include "engine/render/Light.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Transform.h"
#include "engine/render/detail/EnabledList.h"

namespace engine {

// Removing here as well covers a light destroyed while still enabled; otherwise the list that
// active() walks would keep a dangling pointer.
Light::~Light() { detail::listRemove(this); }
void Light::onEnable() { detail::listAdd(this); }
void Light::onDisable() { detail::listRemove(this); }

void Light::describe(Describe<Light>& d) { d.field("color", &Light::color).field("intensity", &Light::intensity); }

Vector3 Light::direction() const { return transform().forward().normalized(); }

Light* Light::active() {
    // The list can hold lights of other engines, so those are passed over.
    for (Light* l : detail::enabledList<Light>())
        if (detail::inCurrentEngine(*l)) return l;
    return nullptr;
}

} // namespace engine
