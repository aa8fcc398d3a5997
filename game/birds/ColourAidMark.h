// ColourAidMark: the colour-blind aid's mark on an egg or a bird: a shape on a quad (its
// MeshRenderer, a child of what it marks) that faces the camera in front of its owner, so that
// each egg and each kind of bird is told apart by shape and not by colour alone. Shown only while
// the player's colour-blind aid is on (PlayerSettings::colourAid()). On a fast bird it shows
// `_fastMaterial` instead. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace gd {

class ColourAidMark final : public engine::Component {
public:
    static void describe(engine::Describe<ColourAidMark>& d);

    float _size = 0.6f;                              // world units across
    float _inFront = 0.6f;                           // world units from the owner's centre toward the camera
    float _lower = 0.0f;                             // world units down the screen from there (below a bird's face)
    std::shared_ptr<engine::Material> _fastMaterial; // on a fast bird; none: the renderer's own

    void start() override;
    void lateUpdate() override;
};

} // namespace gd
