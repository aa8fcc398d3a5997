// Renderer: what every drawing component shares — its material (shared or its own copy) and the
// shown flag, which is the component's enabled flag. MeshRenderer and TrailRenderer derive
// from it, so game code can take "the renderer" of an object without knowing which it is.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    // The material as assigned: shared with every renderer that was given the same one (a
    // layout naming a material gets the one cached object). May be nullptr: the renderer then
    // draws with a plain white material.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: on the first call the shared one is copied (a white lit
    // material when there is none) and the copy replaces it for this renderer only; later calls
    // return the same copy until setSharedMaterial. Changes through it affect no other renderer.
    Material& material();

    // Layout field "material" (a material name).
    static void describe(Describe<Renderer>& d);

protected:
    Renderer() = default;

private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false; // material_ is this renderer's own copy; not copied by clones
};

} // namespace engine
