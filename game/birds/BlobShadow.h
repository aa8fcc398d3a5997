// BlobShadow: a soft round shadow on the ground under its object (a bird, an egg): the depth cue
// that tells how far away and how high a bird is as it comes. A flat, blended quad of its own
// (one texture, no lighting), kept under the object every frame, wider and fainter the higher the
// object is, and hidden while the object is out of play (a parked bird below the field).
// Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {
class GameObject;
}

namespace gd {

class BlobShadow final : public engine::Component {
public:
    static void describe(engine::Describe<BlobShadow>& d);

    std::shared_ptr<engine::Material> _material; // the soft disc ("shadow_blob")
    float _size = 1.6f;                          // world units across at the ground
    float _groundY = 0.05f;                      // where it lies, just above the ground and its stripes
    float _fadeHeight = 24.0f;                   // at this height above the ground it has faded to a third
    float _spread = 0.04f;                       // extra width per unit of height

    void start() override;
    void lateUpdate() override;
    // An object out of play (a cracked egg) takes its shadow with it.
    void onDisable() override;
    void onDestroy() override;

    // The shadow's own object (null before start).
    engine::GameObject* shadow() const { return shadow_.get(); }

private:
    engine::Ref<engine::GameObject> shadow_;
};

} // namespace gd
