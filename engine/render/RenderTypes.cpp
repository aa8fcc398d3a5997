// The render module's one registration function.
#include "engine/render/RenderTypes.h"

#include "engine/core/Assets.h"
#include "engine/core/Layout.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

// Tells the registry, the asset system and the layout loader about the module's types, so that
// scenes can name components, enum values, textures and materials as text. It should run before a
// layout using those names is loaded.
void registerRenderTypes() {
    Registry::addEnumNames(typeid(PrimitiveMesh), primitiveMeshNames());
    Registry::addEnumNames(typeid(CameraClearFlags), {"solidColor", "depth", "nothing"});
    Registry::add<Renderer>("Renderer"); // the shared base, for references and messages
    Registry::add<Camera>("Camera");
    Registry::add<MeshRenderer>("MeshRenderer");
    Registry::add<Light>("Light");
    Registry::add<TrailRenderer>("TrailRenderer");
    Assets::registerLoader(typeid(Texture), "texture", &Texture::loadByName);
    Assets::registerLoader(typeid(Material), "material", &Material::loadByName);
    // The colour read here is dropped: the callback only puts the value through the colour codec
    // with the load context. RenderSystem::sceneLoaded later reads the same setting and applies
    // it.
    Layout::declareSceneSetting("ambientLight", [](const nlohmann::json& v, LoadContext& ctx) {
        Color c;
        FieldCodec<Color>::read(v, ctx, c);
    });
}

} // namespace engine
