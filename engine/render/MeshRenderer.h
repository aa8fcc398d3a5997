// MeshRenderer: draws a primitive mesh (or a mesh given in code) at its object's transform with
// its material. Composite models are child objects, each with its own renderer. A disabled
// renderer (or an inactive object) draws nothing.
//
// Layout fields: "mesh" ("box", "sphere", "capsule", "cylinder", "cone", "plane", "quad", "egg";
// sizes in Mesh.h), "material" (a material name, shared by every renderer naming it), "color" (a
// tint multiplied with the material colour; white leaves the material as it is).
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
public:
    ~MeshRenderer() override;

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Color color = Color::white();

    // A mesh made in code (the renderer shares ownership; it may change between frames);
    // nullptr goes back to `mesh`. Not a layout field, so clones draw `mesh` until given one.
    void setCustomMesh(std::shared_ptr<const Mesh> m) { customMesh_ = std::move(m); }
    // What is drawn: the custom mesh, else the primitive.
    const Mesh& drawnMesh() const;

    static void describe(Describe<MeshRenderer>& d);
    void onEnable() override;
    void onDisable() override;

private:
    std::shared_ptr<const Mesh> customMesh_;
};

} // namespace engine
