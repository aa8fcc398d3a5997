// Camera projection, screen rays and the list of enabled cameras.
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/render/detail/EnabledList.h"

namespace engine {

namespace {
// Values a layout may get wrong are kept in a range where the projection stays finite.
float usableNear(const Camera& c) { return std::max(c.nearClipPlane, 1e-4f); }
float usableFar(const Camera& c) { return std::max(c.farClipPlane, usableNear(c) * 1.001f); }
float usableFov(const Camera& c) { return std::clamp(c.fieldOfView, 1e-3f, 179.0f); }
} // namespace

Camera::~Camera() { detail::listRemove(this); }

void Camera::onEnable() { detail::listAdd(this); }
void Camera::onDisable() { detail::listRemove(this); }

void Camera::describe(Describe<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearFlags", &Camera::clearFlags)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("drawOutsideRect", &Camera::drawOutsideRect);
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : detail::enabledList<Camera>()) {
        if (!detail::inCurrentEngine(*c)) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : detail::enabledList<Camera>())
        if (detail::inCurrentEngine(*c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Vector4 Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f);
    float y0 = std::clamp(rect.y, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().w)); }

float Camera::aspect() const {
    Vector4 r = pixelRect();
    return (r.z > 0 && r.w > 0) ? r.z / r.w : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::trs(transform().position(), transform().rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::perspective(usableFov(*this), aspect(), usableNear(*this), usableFar(*this));
}

Vector4 Camera::drawnPixelRect() const {
    if (!drawOutsideRect) return pixelRect();
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Matrix4x4 Camera::drawnProjectionMatrix() const {
    const Matrix4x4 p = projectionMatrix();
    const Vector4 r = pixelRect(), d = drawnPixelRect();
    Matrix4x4 remap;
    if (drawOutsideRect && r.z > 0 && r.w > 0 && d.z > 0 && d.w > 0) {
        // A pixel is r.x + (ndc + 1) / 2 * r.z in the rectangle; the same pixel in the drawn area
        // has ndc' = ndc * r.z / d.z + (2 * (r.x - d.x) + r.z) / d.z - 1; in clip space (times w)
        // x' = sx * x + ox * w, and likewise for y.
        const float sx = r.z / d.z, sy = r.w / d.w;
        const float ox = (2.0f * (r.x - d.x) + r.z) / d.z - 1.0f;
        const float oy = (2.0f * (r.y - d.y) + r.w) / d.w - 1.0f;
        remap.m[0][0] = sx;
        remap.m[1][1] = sy;
        remap.m[3][0] = ox; // the clip input's w column feeds rows x and y
        remap.m[3][1] = oy;
    }
    // The shake moves the whole picture by pictureShift pixels of the drawn area.
    if (d.z > 0) remap.m[3][0] += 2.0f * pictureShift.x / d.z;
    if (d.w > 0) remap.m[3][1] += 2.0f * pictureShift.y / d.w;
    return remap * p;
}

Vector3 Camera::worldToScreenPoint(Vector3 worldPoint) const {
    Vector3 v = worldToCameraMatrix().multiplyPoint3x4(worldPoint);
    Vector4 clip = projectionMatrix() * Vector4{v.x, v.y, v.z, 1.0f};
    // Clip w is the view depth; a point in the camera's own plane has no projection, so keep
    // the division finite (it lands far off screen).
    float w = clip.w;
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    Vector4 r = pixelRect();
    float ndcX = clip.x / w, ndcY = clip.y / w;
    return {r.x + (ndcX + 1.0f) * 0.5f * r.z, r.y + (ndcY + 1.0f) * 0.5f * r.w, v.z};
}

Ray Camera::screenPointToRay(Vector3 screenPoint) const {
    Vector4 r = pixelRect();
    float ndcX = r.z > 0 ? (screenPoint.x - r.x) / r.z * 2.0f - 1.0f : 0.0f;
    float ndcY = r.w > 0 ? (screenPoint.y - r.y) / r.w * 2.0f - 1.0f : 0.0f;
    float tanHalf = std::tan(usableFov(*this) * kDeg2Rad * 0.5f);
    float n = usableNear(*this);
    Vector3 onNear{ndcX * tanHalf * aspect() * n, ndcY * tanHalf * n, n};
    Quaternion rot = transform().rotation();
    Ray ray;
    ray.origin = transform().position() + rot * onNear;
    ray.direction = (rot * onNear).normalized();
    return ray;
}

} // namespace engine
