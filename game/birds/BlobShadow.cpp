// Soft shadows under the birds and the eggs.
#include "game/birds/BlobShadow.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace gd {

void BlobShadow::describe(engine::Describe<BlobShadow>& d) {
    d.field("_material", &BlobShadow::_material)
        .field("_size", &BlobShadow::_size)
        .field("_groundY", &BlobShadow::_groundY)
        .field("_fadeHeight", &BlobShadow::_fadeHeight)
        .field("_spread", &BlobShadow::_spread);
}

void BlobShadow::start() {
    engine::GameObject* s = engine::Engine::current().createGameObject("Shadow of " + gameObject().name());
    auto* r = s->addComponent<engine::MeshRenderer>();
    r->mesh = engine::PrimitiveMesh::Quad;
    r->setSharedMaterial(_material);
    // The quad faces -z; lying face up it faces the sky and the camera above it.
    s->transform().setEulerAngles({90, 0, 0});
    shadow_ = engine::Ref<engine::GameObject>(s);
    lateUpdate();
}

void BlobShadow::lateUpdate() {
    engine::GameObject* s = shadow_.get();
    if (!s) return;
    const engine::Vector3 at = transform().position();
    const float height = at.y - _groundY;
    // Out of play: below the field (a parked bird) or behind the camera's side of the field.
    const bool shown = gameObject().activeInHierarchy() && height > -0.5f && at.z > -20.0f;
    if (s->activeSelf() != shown) s->setActive(shown);
    if (!shown) return;
    const float up = std::max(0.0f, height);
    const float side = _size * (1.0f + _spread * up);
    s->transform().setPosition({at.x, _groundY, at.z});
    s->transform().setLocalScale({side, side, 1});
    if (auto* r = s->getComponent<engine::MeshRenderer>()) {
        const float fade = 1.0f - 0.67f * std::clamp(up / std::max(_fadeHeight, 0.01f), 0.0f, 1.0f);
        r->color = {1, 1, 1, fade};
    }
}

void BlobShadow::onDisable() {
    if (engine::GameObject* s = shadow_.get()) s->setActive(false);
}

void BlobShadow::onDestroy() {
    if (engine::GameObject* s = shadow_.get()) engine::destroy(s);
}

} // namespace gd
