// FieldCamera: frames the field for the shape of the screen, on the game's camera. The egg row
// sits low on the screen and the birds' approach, from the launch row to the eggs, fills the rest;
// in landscape the camera stands low behind the eggs, in portrait it rises and looks further down
// the field, and where the screen is too narrow for the egg row it narrows its view and stands
// further back, so the row keeps its margins at the sides. Only the view changes: the field, the
// birds' flights and the rules stay where they are. The camera's position, its pitch and its
// field of view are set every frame from the screen's size; the rest of its placement is the
// layout's. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {
class Camera;
class GameObject;
} // namespace engine

namespace gd {

// How the field is framed at one shape: the camera's pitch (degrees down) and where the near
// and far points sit on the screen (fractions of its height from the bottom).
struct FieldFraming {
    static void describe(engine::RecordFields<FieldFraming>& r);
    float pitch = 10.0f;
    float nearScreenY = 0.25f;
    float farScreenY = 0.66f;
};

// A view of the field: the camera's position, its pitch and its vertical field of view over the
// whole area it draws into.
struct FieldView {
    engine::Vector3 position;
    float pitch = 0.0f;       // degrees down
    float fieldOfView = 0.0f; // vertical, degrees
};

class FieldCamera final : public engine::Component {
public:
    static void describe(engine::Describe<FieldCamera>& d);

    engine::Ref<engine::GameObject> _nearPoint; // the egg row's centre
    engine::Ref<engine::GameObject> _farPoint;  // the launch row's centre
    float _nearHalfWidth = 4.6f;                // world units either side of the near point to keep in view
    float _widthShare = 0.86f;                  // share of the screen's width the near row may take at most
    float _fieldOfView = 52.0f;                 // vertical, degrees, where the width allows it
    float _landscapeAspect = 4.0f / 3.0f;       // at this width / height and wider: `_landscape`
    float _portraitAspect = 0.46f;              // at this and narrower: `_portrait`; between: blended
    FieldFraming _landscape{10.0f, 0.25f, 0.66f};
    FieldFraming _portrait{20.0f, 0.20f, 0.72f};

    // The view for a screen of `aspect` (width / height), with the near and far points given.
    FieldView frame(float aspect, engine::Vector3 nearPoint, engine::Vector3 farPoint) const;

    void lateUpdate() override;

private:
    void apply(engine::Camera& camera) const;
};

} // namespace gd
