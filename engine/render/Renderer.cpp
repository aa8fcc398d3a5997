// Shared and own materials of renderers.
#include "engine/render/Renderer.h"

#include "engine/core/FieldCodec.h"

namespace engine {

void Renderer::describe(Describe<Renderer>& d) { d.field("material", &Renderer::material_); }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    // With the flag cleared, the next material() call clones m first, so changes made through it
    // do not reach other renderers sharing m.
    ownsMaterial_ = false;
}

Material& Renderer::material() {
    if (!ownsMaterial_) {
        auto own = material_ ? material_->clone() : std::make_shared<Material>();
        // A shared material named "Brick" gives "Brick (Instance)"; none gives "Default
        // (Instance)".
        own->setName((material_ ? material_->name() : std::string("Default")) + " (Instance)");
        material_ = std::move(own);
        ownsMaterial_ = true;
    }
    return *material_;
}

} // namespace engine
