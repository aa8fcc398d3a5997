// The mesh renderer component.
#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldCodec.h"
#include "engine/render/detail/EnabledList.h"

namespace engine {

// Keeps the list of enabled renderers that renderScene walks by raw pointer, so destruction also
// takes the object off it.
MeshRenderer::~MeshRenderer() { detail::listRemove(this); }
void MeshRenderer::onEnable() { detail::listAdd(this); }
void MeshRenderer::onDisable() { detail::listRemove(this); }

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
    d.inherit<Renderer>().field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color);
}

// A custom mesh's reference lasts only while the mesh is owned; a primitive's lasts for the
// process.
const Mesh& MeshRenderer::drawnMesh() const { return customMesh_ ? *customMesh_ : Mesh::primitive(mesh); }

} // namespace engine
