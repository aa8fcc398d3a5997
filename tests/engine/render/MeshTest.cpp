// Generated primitives: sizes, outward unit normals, triangle winding that agrees with the
// normals (what back-face culling relies on), UV range; and Mesh::set validation.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// Checks the built-in primitive meshes by walking their vertices and index triples on the CPU, so
// no renderer or engine is needed. A table of expected bounds drives the size test, while the egg
// has a test of its own because its profile matters as well as its bounds. The winding test runs
// over the whole list of primitive names. The last two tests cover sharing, copying and replacing
// mesh data.
struct Extent {
    PrimitiveMesh kind;
    const char* name;
    Vector3 min, max;
};

const Extent kExtents[] = {
    {PrimitiveMesh::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveMesh::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveMesh::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {PrimitiveMesh::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {PrimitiveMesh::Cone, "cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveMesh::Plane, "plane", {-5, 0, -5}, {5, 0, 5}},
    {PrimitiveMesh::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
};

TEST(MeshTest, PrimitivesHaveTheirDocumentedSize) {
    for (const Extent& x : kExtents) {
        SCOPED_TRACE(x.name);
        const Mesh& m = Mesh::primitive(x.kind);
        // Start far outside any primitive, with the signs crossed, so that the first vertex
        // replaces all six values.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vertex& v : m.vertices()) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        for (int k = 0; k < 3; ++k) {
            // Indexing from the address of x relies on Vector3 keeping x, y and z as consecutive
            // floats.
            const float got[2] = {(&lo.x)[k], (&hi.x)[k]};
            const float want[2] = {(&x.min.x)[k], (&x.max.x)[k]};
            EXPECT_NEAR(got[0], want[0], 1e-4f) << "axis " << k;
            EXPECT_NEAR(got[1], want[1], 1e-4f) << "axis " << k;
        }
    }
}

TEST(MeshTest, EggIsNarrowerAtTheTopThanAtTheBottom) {
    const Mesh& egg = Mesh::primitive(PrimitiveMesh::Egg);
    // Widest distance from the y axis among vertices within 0.04 of the given height. It is a
    // radius, not a diameter, and stays 0 where no vertex lies in that band.
    auto widthAt = [&](float y) {
        float w = 0;
        for (const Vertex& v : egg.vertices())
            if (std::fabs(v.position.y - y) < 0.04f) w = std::max(w, std::hypot(v.position.x, v.position.z));
        return w;
    };
    EXPECT_GT(widthAt(-0.3f), widthAt(0.3f) + 0.03f);
    float maxR = 0, minY = 1, maxY = -1;
    for (const Vertex& v : egg.vertices()) {
        maxR = std::max(maxR, std::hypot(v.position.x, v.position.z));
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    EXPECT_NEAR(maxY - minY, 1.0f, 1e-4f);
    // The radius is doubled to compare diameters: 0.77 across at the widest, against a height of
    // 1.
    EXPECT_NEAR(2 * maxR, 0.77f, 0.01f);
}

TEST(MeshTest, EveryPrimitiveIsWoundOutwardWithUnitNormals) {
    for (int k = 0; k < static_cast<int>(primitiveMeshNames().size()); ++k) {
        // Depends on primitiveMeshNames() listing the names in the enum's order, starting at 0.
        auto kind = static_cast<PrimitiveMesh>(k);
        SCOPED_TRACE(primitiveMeshNames()[k]);
        const Mesh& m = Mesh::primitive(kind);
        ASSERT_GT(m.triangleCount(), 0);
        // Centroid of the closed shapes; flat ones face their normal.
        Vector3 centre{};
        for (const Vertex& v : m.vertices()) centre += v.position;
        centre = centre / static_cast<float>(m.vertices().size());
        for (const Vertex& v : m.vertices()) {
            EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f);
            EXPECT_GE(v.uv.x, -1e-6f);
            EXPECT_LE(v.uv.x, 1 + 1e-6f);
            EXPECT_GE(v.uv.y, -1e-6f);
            EXPECT_LE(v.uv.y, 1 + 1e-6f);
        }
        // In a flat mesh the centroid lies in the same plane as every triangle, so the outward
        // test below would give a dot product of about 0 and count good triangles as bad.
        const bool flat = kind == PrimitiveMesh::Plane || kind == PrimitiveMesh::Quad;
        int bad = 0;
        for (int t = 0; t < m.triangleCount(); ++t) {
            const Vertex& a = m.vertices()[m.indices()[3 * t]];
            const Vertex& b = m.vertices()[m.indices()[3 * t + 1]];
            const Vertex& c = m.vertices()[m.indices()[3 * t + 2]];
            Vector3 face = Vector3::cross(b.position - a.position, c.position - a.position);
            Vector3 n = a.normal + b.normal + c.normal;
            // Only the sign matters, so neither vector is normalised. A triangle with no area has
            // a zero cross product and counts as bad too.
            if (Vector3::dot(face, n) <= 0) ++bad;
            if (!flat) {
                // The direction from the centroid to the middle of the triangle stands for
                // "outward", which works because these shapes bulge around their centre. One
                // triangle can add 2 to the count by failing both checks.
                Vector3 mid = (a.position + b.position + c.position) / 3.0f;
                if (Vector3::dot(face, mid - centre) <= 0) ++bad;
            }
        }
        EXPECT_EQ(bad, 0) << "triangles facing inward or against their normals";
    }
}

TEST(MeshTest, PrimitivesAreSharedAndCopiesGetTheirOwnIdentity) {
    const Mesh& a = Mesh::primitive(PrimitiveMesh::Sphere);
    EXPECT_EQ(&a, &Mesh::primitive(PrimitiveMesh::Sphere));
    Mesh copy = a;
    EXPECT_NE(copy.id(), a.id());
    EXPECT_EQ(copy.indices(), a.indices());
}

TEST(MeshTest, SetRejectsBadIndicesAndBumpsTheVersion) {
    Mesh m;
    std::vector<Vertex> three(3);
    auto v0 = m.version();
    m.set(three, {0, 1, 2});
    EXPECT_GT(m.version(), v0);
    // With three vertices the valid indices are 0 to 2, so 3 is just past the end; the next call
    // fails because two indices do not make a whole triangle.
    EXPECT_THROW(m.set(three, {0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(m.set(three, {0, 1}), std::invalid_argument);
    EXPECT_EQ(m.triangleCount(), 1) << "a rejected set leaves the mesh as it was";
}

} // namespace
