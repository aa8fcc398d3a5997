// Trail points over time and the camera-facing ribbon built from them.
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/detail/EnabledList.h"

namespace engine {

namespace {
constexpr std::size_t kMaxPoints = 4096; // a guard against a zero minVertexDistance

// Blends each channel, alpha included, without clamping t; buildMesh passes an age already held to
// 0..1.
Color lerpColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Any unit vector perpendicular to v.
Vector3 anyPerpendicular(Vector3 v) {
    // A cross product with a parallel vector is zero, so up is used only while v is clearly not
    // vertical. For v = (0, 1, 0), |v.y| is 1 and right is taken instead.
    Vector3 p = Vector3::cross(v, std::fabs(v.y) < 0.9f ? Vector3::up() : Vector3::right());
    return p.normalized();
}
} // namespace

// The enabled list holds raw pointers, so the object must leave it before it dies. Removing one
// that onDisable already took out does nothing.
TrailRenderer::~TrailRenderer() { detail::listRemove(this); }
void TrailRenderer::onEnable() { detail::listAdd(this); }
void TrailRenderer::onDisable() { detail::listRemove(this); }

void TrailRenderer::describe(Describe<TrailRenderer>& d) {
    d.inherit<Renderer>()
        .field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("emitting", &TrailRenderer::emitting)
        .field("startColor", &TrailRenderer::startColor)
        .field("endColor", &TrailRenderer::endColor);
}

void TrailRenderer::addPoint(Vector3 worldPosition) {
    if (!emitting) return;
    if (!points_.empty() && Vector3::distance(worldPosition, points_.back().position) < minVertexDistance) return;
    points_.push_back({worldPosition, Time::time()});
    // Drops from the front, so the newest kMaxPoints stay: with 4097 points the single oldest one
    // goes.
    if (points_.size() > kMaxPoints) points_.erase(points_.begin(), points_.end() - kMaxPoints);
}

void TrailRenderer::lateUpdate() {
    float now = Time::time();
    // Points are appended with the current time, so the expired ones form a prefix and the search
    // can stop at the first live one. With time = 5 and now = 12, a birth of 6.5 expires and one
    // of 7 stays. This runs before the emitting test so that a stopped trail still fades away.
    auto expired = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.birth <= time; });
    points_.erase(points_.begin(), expired);
    if (!emitting) return;
    Vector3 here = transform().position();
    if (points_.empty() || Vector3::distance(here, points_.back().position) >= minVertexDistance)
        points_.push_back({here, now});
    if (points_.size() > kMaxPoints) points_.erase(points_.begin(), points_.end() - kMaxPoints);
}

void TrailRenderer::buildMesh(Vector3 cameraPosition, float now, Mesh& out) const {
    // Head first: the live position, then the recorded points from newest to oldest.
    std::vector<Point> pts;
    pts.reserve(points_.size() + 1);
    Vector3 head = transform().position();
    // A head lying on the newest point would add a segment of no length, which has no direction to
    // build a side from.
    if (emitting && (points_.empty() || Vector3::distance(head, points_.back().position) > 1e-5f))
        pts.push_back({head, now});
    // Age is tested again because now is the caller's and need not match the last lateUpdate.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        if (now - it->birth <= time) pts.push_back(*it);
    // Leaving here when time is zero or negative also protects the division by time below.
    if (pts.size() < 2 || time <= 0) {
        out.clear();
        return;
    }

    // Distance along the ribbon from the head. Gaps of 1 and 3 give 0, 1, 4, and so u = 1, 0.75,
    // 0.
    std::vector<float> along(pts.size(), 0.0f);
    for (std::size_t i = 1; i < pts.size(); ++i)
        along[i] = along[i - 1] + Vector3::distance(pts[i].position, pts[i - 1].position);
    float length = along.back() > 0 ? along.back() : 1.0f;

    std::vector<Vertex> verts;
    std::vector<std::uint32_t> idx;
    verts.reserve(pts.size() * 2);
    Vector3 lastSide{};
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The tangent runs between both neighbours, which smooths corners; the first and last
        // points use themselves in place of the missing neighbour.
        Vector3 prev = pts[i == 0 ? 0 : i - 1].position;
        Vector3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
        Vector3 tangent = (next - prev).normalized();
        Vector3 toCamera = (cameraPosition - pts[i].position).normalized();
        Vector3 side = Vector3::cross(tangent, toCamera).normalized();
        // Seen end-on, the tangent and the view direction are parallel and their cross product
        // vanishes. Keeping the previous side avoids a sudden twist; the first point has none to
        // keep and takes any perpendicular.
        if (side == Vector3{}) side = lastSide == Vector3{} ? anyPerpendicular(tangent) : lastSide;
        lastSide = side;
        float age = std::clamp((now - pts[i].birth) / time, 0.0f, 1.0f);
        // Width follows age, not distance. With widths 1 to 0 and time = 5, a point 2 seconds old
        // has age 0.4 and halfWidth 0.3.
        float halfWidth = 0.5f * (startWidth + (endWidth - startWidth) * age);
        Color c = lerpColor(startColor, endColor, age);
        float u = 1.0f - along[i] / length; // 1 at the head, 0 at the oldest point
        Vector3 normal = toCamera == Vector3{} ? Vector3::back() : toCamera;
        verts.push_back({pts[i].position + side * halfWidth, normal, {u, 1}, c});
        verts.push_back({pts[i].position - side * halfWidth, normal, {u, 0}, c});
        // Point i owns vertices 2i and 2i + 1, so each point after the first closes a quad with
        // the one before. For i = 1, a is 0 and the triangles are 0, 1, 2 and 1, 3, 2, wound the
        // same way.
        if (i > 0) {
            auto a = static_cast<std::uint32_t>(2 * (i - 1));
            idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
    out.set(std::move(verts), std::move(idx));
}

} // namespace engine
