// Registration of the render module: components, enum names, asset loaders, scene settings.
#pragma once

namespace engine {

// Registers Camera, MeshRenderer, Light and TrailRenderer with their layout fields (and their
// base Renderer, which cannot be added by itself), the names of
// PrimitiveMesh ("box", ...) and CameraClearFlags ("solidColor", "depth", "nothing"), the
// asset loaders "texture" (generated textures/NAME.png) and "material"
// (content/materials/NAME.json), and the scene setting "ambientLight". Idempotent.
void registerRenderTypes();

} // namespace engine
