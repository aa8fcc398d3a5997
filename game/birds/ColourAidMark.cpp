// The colour-blind aid's marks.
#include "game/birds/ColourAidMark.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/birds/AIManager.h"
#include "game/session/PlayerSettings.h"

namespace gd {

// Places a marker quad between its parent and the main camera. start() chooses the material once,
// from the parent's AIManager; lateUpdate() then works out visibility, position, rotation and
// scale afresh each frame. Both find the owner through transform().parent(), so the mark has to be
// a direct child of what it marks.
void ColourAidMark::describe(engine::Describe<ColourAidMark>& d) {
    d.field("_size", &ColourAidMark::_size)
        .field("_inFront", &ColourAidMark::_inFront)
        .field("_lower", &ColourAidMark::_lower)
        .field("_fastMaterial", &ColourAidMark::_fastMaterial);
}

void ColourAidMark::start() {
    engine::Transform* owner = transform().parent();
    const AIManager* bird = owner ? owner->gameObject().getComponent<AIManager>() : nullptr;
    if (bird && bird->_typeOfAI == FAST && _fastMaterial)
        if (auto* r = gameObject().getComponent<engine::MeshRenderer>()) r->setSharedMaterial(_fastMaterial);
}

void ColourAidMark::lateUpdate() {
    auto* r = gameObject().getComponent<engine::MeshRenderer>();
    const engine::Camera* camera = engine::Camera::main();
    engine::Transform* owner = transform().parent();
    const bool shown = r && camera && owner && PlayerSettings::colourAid();
    if (r && r->enabled() != shown) r->setEnabled(shown);
    if (!shown) return;
    const engine::Transform& eye = camera->transform();
    // On the line from the owner to the eye, so it shows on the owner's middle.
    const engine::Vector3 toEye = eye.position() - owner->position();
    const float distance = toEye.magnitude();
    // The offset has length _inFront: at distance 10 with _inFront 0.6 the factor is 0.06. An eye
    // no further away than that leaves the mark on the owner's centre.
    const engine::Vector3 at =
        distance > _inFront ? owner->position() + toEye * (_inFront / distance) : owner->position();
    transform().setPosition(at - eye.up() * _lower);
    transform().setRotation(eye.rotation());
    const engine::Vector3 o = owner->lossyScale();
    // Divides out the owner's scale: _size 0.6 under an owner scaled by 2 gives a local 0.3. A
    // zero or negative axis skips the division.
    auto across = [&](float axis) { return axis > 0 ? _size / axis : _size; };
    transform().setLocalScale({across(o.x), across(o.y), 1});
}

} // namespace gd
