// Framing the field: the camera's height, distance and field of view solved from where the near
// and far points must sit on the screen.
#include "game/session/FieldCamera.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace gd {

using engine::Vector3;

namespace {

constexpr float kDegrees = 180.0f / engine::kPi;
constexpr float kMinimumDepth = 1.0f; // the near point stays at least this far in front

float lerp(float a, float b, float s) { return a + (b - a) * s; }

struct Solved {
    float y, z;      // the camera's height and place along the field
    float nearDepth; // the near point's distance in front of it
};

// The camera (on the plane x = near.x) that shows `nearPoint` at screen fraction `nearY` and
// `farPoint` at `farY` from the bottom, pitched `pitch` degrees down with a vertical half-angle
// whose tangent is `t`. A point P sits at fraction v when (up - s forward) . (P - C) = 0, with
// s = (2v - 1) t: one line in the camera's (y, z) per point, and the camera where they cross.
std::optional<Solved> solve(float t, float pitch, Vector3 nearPoint, float nearY, Vector3 farPoint, float farY) {
    const float p = pitch / kDegrees;
    const float fy = -std::sin(p), fz = std::cos(p); // forward
    const float uy = std::cos(p), uz = std::sin(p);  // up
    auto line = [&](Vector3 point, float v, float& a, float& b, float& c) {
        const float s = (2.0f * v - 1.0f) * t;
        a = uy - s * fy;
        b = uz - s * fz;
        c = a * point.y + b * point.z;
    };
    float a1, b1, c1, a2, b2, c2;
    line(nearPoint, nearY, a1, b1, c1);
    line(farPoint, farY, a2, b2, c2);
    const float det = a1 * b2 - b1 * a2;
    if (std::fabs(det) < 1e-6f) return std::nullopt;
    Solved s{(c1 * b2 - b1 * c2) / det, (a1 * c2 - c1 * a2) / det, 0.0f};
    s.nearDepth = fy * (nearPoint.y - s.y) + fz * (nearPoint.z - s.z);
    const float farDepth = fy * (farPoint.y - s.y) + fz * (farPoint.z - s.z);
    if (!std::isfinite(s.y) || !std::isfinite(s.z) || s.nearDepth < kMinimumDepth || farDepth <= s.nearDepth)
        return std::nullopt;
    return s;
}

} // namespace

void FieldFraming::describe(engine::RecordFields<FieldFraming>& r) {
    r.field("pitch", &FieldFraming::pitch)
        .field("nearScreenY", &FieldFraming::nearScreenY)
        .field("farScreenY", &FieldFraming::farScreenY);
}

void FieldCamera::describe(engine::Describe<FieldCamera>& d) {
    d.field("_nearPoint", &FieldCamera::_nearPoint)
        .field("_farPoint", &FieldCamera::_farPoint)
        .field("_nearHalfWidth", &FieldCamera::_nearHalfWidth)
        .field("_widthShare", &FieldCamera::_widthShare)
        .field("_fieldOfView", &FieldCamera::_fieldOfView)
        .field("_landscapeAspect", &FieldCamera::_landscapeAspect)
        .field("_portraitAspect", &FieldCamera::_portraitAspect)
        .field("_landscape", &FieldCamera::_landscape)
        .field("_portrait", &FieldCamera::_portrait);
}

FieldView FieldCamera::frame(float aspect, Vector3 nearPoint, Vector3 farPoint) const {
    aspect = std::max(aspect, 0.05f);
    // 0 at the landscape shape and wider, 1 at the portrait shape and narrower.
    const float span = _landscapeAspect - _portraitAspect;
    const float s = span > 0.0f ? std::clamp((_landscapeAspect - aspect) / span, 0.0f, 1.0f) : 0.0f;
    const float pitch = lerp(_landscape.pitch, _portrait.pitch, s);
    const float nearY = lerp(_landscape.nearScreenY, _portrait.nearScreenY, s);
    const float farY = lerp(_landscape.farScreenY, _portrait.farScreenY, s);

    // The share of the screen's width the near row takes; a pose that cannot be solved takes
    // more than all of it, so the search below moves away from it.
    auto rowShare = [&](float t) {
        const auto solved = solve(t, pitch, nearPoint, nearY, farPoint, farY);
        return solved ? _nearHalfWidth / (aspect * t * solved->nearDepth) : 1e9f;
    };
    const float widest = std::tan(std::clamp(_fieldOfView, 1.0f, 170.0f) / 2.0f / kDegrees);
    float t = widest;
    if (rowShare(t) > _widthShare) {
        // Narrower views stand further back and show the row smaller: find the widest that fits.
        float lo = std::tan(1.0f / kDegrees), hi = widest;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (rowShare(mid) > _widthShare ? hi : lo) = mid;
        }
        t = lo;
    }
    FieldView view;
    view.pitch = pitch;
    view.fieldOfView = 2.0f * std::atan(t) * kDegrees;
    if (const auto solved = solve(t, pitch, nearPoint, nearY, farPoint, farY))
        view.position = {nearPoint.x, solved->y, solved->z};
    else
        view.position = transform().position(); // nothing solves (the layout's points): stay put
    return view;
}

void FieldCamera::lateUpdate() {
    if (auto* camera = gameObject().getComponent<engine::Camera>()) apply(*camera);
}

void FieldCamera::apply(engine::Camera& camera) const {
    if (!_nearPoint || !_farPoint) return;
    // The picture the camera draws: its rectangle, or the whole screen when it draws past it.
    const engine::Vector4 drawn = camera.drawnPixelRect();
    const engine::Vector4 rect = camera.pixelRect();
    if (!(drawn.z > 0 && drawn.w > 0 && rect.w > 0)) return;
    const FieldView view =
        frame(drawn.z / drawn.w, _nearPoint->transform().position(), _farPoint->transform().position());
    transform().setPosition(view.position);
    const Vector3 e = transform().eulerAngles();
    transform().setEulerAngles({view.pitch, e.y, e.z});
    // The camera's field of view is over its rectangle; the drawn picture carries the same
    // projection past it, so the drawn height's angle is the view's.
    const float t = std::tan(view.fieldOfView / 2.0f / kDegrees) * rect.w / drawn.w;
    camera.fieldOfView = 2.0f * std::atan(t) * kDegrees;
}

} // namespace gd
