// Light: the scene's directional light. It shines along its object's forward (+z) axis; lit
// materials get colour * intensity * max(0, n . -forward) on top of the ambient colour. When
// several lights are enabled the first one enabled is used.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Light final : public Component {
public:
    ~Light() override;

    Color color = Color::white();
    float intensity = 1.0f;

    // Direction the light travels, in world space (unit length).
    Vector3 direction() const;

    // The light the renderer uses in the current engine, or nullptr.
    static Light* active();

    static void describe(Describe<Light>& d);
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
