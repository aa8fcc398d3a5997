// Mesh storage and the generators of the primitive shapes (boxes, surfaces of revolution, quads).
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

std::uint64_t nextMeshId() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1);
}

// Collects vertices and triangles; every triangle is wound so that its face normal agrees with
// its vertex normals, and zero-area triangles (at the poles of a revolution) are dropped.
class Builder {
public:
    std::uint32_t add(Vector3 p, Vector3 n, Vector2 uv) {
        vertices.push_back({p, n, uv, Color::white()});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vertex& va = vertices[a];
        const Vertex& vb = vertices[b];
        const Vertex& vc = vertices[c];
        Vector3 face = Vector3::cross(vb.position - va.position, vc.position - va.position);
        if (face.sqrMagnitude() < 1e-14f) return;
        Vector3 n = va.normal + vb.normal + vc.normal;
        if (Vector3::dot(face, n) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) { // a b c d around
        triangle(a, b, c);
        triangle(a, c, d);
    }
    Mesh finish() {
        Mesh m;
        m.set(std::move(vertices), std::move(indices));
        return m;
    }

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// One point of a profile turned about the y axis: radius, height, the outward normal in the
// (radial, y) plane, and the texture v coordinate.
struct ProfilePoint {
    float r, y, nr, ny, v;
};

constexpr int kSegments = 24;

void revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments = kSegments) {
    const int ringSize = segments + 1; // the seam is doubled so u runs 0..1
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (const ProfilePoint& p : profile) {
        float nLen = std::sqrt(p.nr * p.nr + p.ny * p.ny);
        float nr = p.nr / nLen, ny = p.ny / nLen;
        for (int i = 0; i <= segments; ++i) {
            float u = static_cast<float>(i) / segments;
            float a = u * 2.0f * kPi;
            float c = std::cos(a), s = std::sin(a);
            b.add({p.r * c, p.y, p.r * s}, {nr * c, ny, nr * s}, {u, p.v});
        }
    }
    for (std::size_t j = 0; j + 1 < profile.size(); ++j)
        for (int i = 0; i < segments; ++i) {
            auto lo = first + static_cast<std::uint32_t>(j * ringSize + i);
            auto hi = lo + static_cast<std::uint32_t>(ringSize);
            b.quad(lo, lo + 1, hi + 1, hi);
        }
}

// A flat disc at height y facing up (+1) or down (-1).
void disc(Builder& b, float y, float radius, float facing, int segments = kSegments) {
    Vector3 n{0, facing, 0};
    std::uint32_t centre = b.add({0, y, 0}, n, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = static_cast<float>(i) / segments * 2.0f * kPi;
        float c = std::cos(a), s = std::sin(a);
        b.add({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int i = 0; i < segments; ++i) b.triangle(centre, first + i, first + i + 1);
}

// A flat rectangle: centre + u * (s - 0.5) * su + v * (t - 0.5) * sv for s, t in 0..1.
void face(Builder& b, Vector3 centre, Vector3 n, Vector3 u, Vector3 v, float su, float sv) {
    std::uint32_t idx[4];
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        Vector3 p = centre + u * ((st[k][0] - 0.5f) * su) + v * ((st[k][1] - 0.5f) * sv);
        idx[k] = b.add(p, n, {st[k][0], st[k][1]});
    }
    b.quad(idx[0], idx[1], idx[2], idx[3]);
}

Mesh makeBox() {
    Builder b;
    // u is the viewer's right and v the viewer's up, looking at each face from outside.
    face(b, {0, 0, -0.5f}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1, 1);
    face(b, {0, 0, 0.5f}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 1, 1);
    face(b, {0.5f, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1);
    face(b, {-0.5f, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1, 1);
    face(b, {0, 0.5f, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1);
    face(b, {0, -0.5f, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 1, 1);
    return b.finish();
}

Mesh makeSphere() {
    constexpr int rings = 16;
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {
        float t = static_cast<float>(j) / rings * kPi;
        profile.push_back(
            {0.5f * std::sin(t), -0.5f * std::cos(t), std::sin(t), -std::cos(t), static_cast<float>(j) / rings});
    }
    Builder b;
    revolve(b, profile);
    return b.finish();
}

Mesh makeCapsule() {
    constexpr int hemiRings = 8;
    std::vector<ProfilePoint> profile;
    auto addArc = [&](float centreY, float from, float to) {
        for (int j = 0; j <= hemiRings; ++j) {
            float t = from + (to - from) * static_cast<float>(j) / hemiRings;
            float y = centreY - 0.5f * std::cos(t);
            profile.push_back({0.5f * std::sin(t), y, std::sin(t), -std::cos(t), (y + 1.0f) / 2.0f});
        }
    };
    addArc(-0.5f, 0.0f, kPi / 2); // bottom cap; its last ring starts the straight side
    addArc(0.5f, kPi / 2, kPi);   // top cap; its first ring ends it
    Builder b;
    revolve(b, profile);
    return b.finish();
}

Mesh makeCylinder() {
    Builder b;
    revolve(b, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}});
    disc(b, 1.0f, 0.5f, 1);
    disc(b, -1.0f, 0.5f, -1);
    return b.finish();
}

Mesh makeCone() {
    Builder b;
    // The side's normal is perpendicular to the slant from (0.5, -0.5) to (0, 0.5).
    revolve(b, {{0.5f, -0.5f, 1, 0.5f, 0}, {0.0f, 0.5f, 1, 0.5f, 1}});
    disc(b, -0.5f, 0.5f, -1);
    return b.finish();
}

Mesh makePlane() {
    Builder b;
    face(b, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 10, 10);
    return b.finish();
}

Mesh makeQuad() {
    Builder b;
    face(b, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1, 1);
    return b.finish();
}

Mesh makeEgg() {
    // Radius r(t) = 0.38 sin t (1 + 0.15 cos t), height y(t) = -0.5 cos t, t from the bottom
    // (0) to the top (pi): the cos term widens the lower half and narrows the upper one.
    constexpr int rings = 16;
    constexpr float k = 0.15f, rMax = 0.38f;
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {
        float t = static_cast<float>(j) / rings * kPi;
        float s = std::sin(t), c = std::cos(t);
        float r = rMax * s * (1 + k * c);
        float dr = rMax * (c * (1 + k * c) - k * s * s);
        float dy = 0.5f * s;
        float nr = dy, ny = -dr; // the profile's tangent (dr, dy) turned outward
        if (j == 0) nr = 0, ny = -1;
        if (j == rings) nr = 0, ny = 1;
        profile.push_back({r, -0.5f * c, nr, ny, static_cast<float>(j) / rings});
    }
    Builder b;
    revolve(b, profile);
    return b.finish();
}

} // namespace

Mesh::Mesh() : id_(nextMeshId()) {}

Mesh::Mesh(const Mesh& other)
    : vertices_(other.vertices_), indices_(other.indices_), id_(nextMeshId()), version_(1),
      boundsCenter_(other.boundsCenter_), boundsRadius_(other.boundsRadius_) {}

void Mesh::computeBounds() {
    if (vertices_.empty()) {
        boundsCenter_ = {};
        boundsRadius_ = 0;
        return;
    }
    Vector3 lo = vertices_[0].position, hi = lo;
    for (const Vertex& v : vertices_) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    boundsCenter_ = (lo + hi) * 0.5f;
    float r2 = 0;
    for (const Vertex& v : vertices_) r2 = std::max(r2, (v.position - boundsCenter_).sqrMagnitude());
    boundsRadius_ = std::sqrt(r2);
}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) set(other.vertices_, other.indices_);
    return *this;
}

void Mesh::set(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
    if (indices.size() % 3 != 0) throw std::invalid_argument("mesh: index count is not a multiple of 3");
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) throw std::invalid_argument("mesh: index out of range");
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;
    computeBounds();
}

void Mesh::clear() {
    vertices_.clear();
    indices_.clear();
    ++version_;
    computeBounds();
}

const Mesh& Mesh::primitive(PrimitiveMesh kind) {
    static const std::array<Mesh, 8> all = {makeBox(),  makeSphere(), makeCapsule(), makeCylinder(),
                                            makeCone(), makePlane(),  makeQuad(),    makeEgg()};
    auto i = static_cast<std::size_t>(kind);
    return all.at(i);
}

const std::vector<std::string>& primitiveMeshNames() {
    static const std::vector<std::string> names = {"box",  "sphere", "capsule", "cylinder",
                                                   "cone", "plane",  "quad",    "egg"};
    return names;
}

} // namespace engine
