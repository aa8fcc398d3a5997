// Mesh: triangle geometry in the object's local space (positions, normals, UVs, vertex colours)
// and the generated primitive shapes every renderer can name. Meshes are CPU data; a backend
// uploads them on first use and again whenever version() changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color = Color::white(); // multiplied into the material colour (trails fade with it)
};

// The generated shapes, sized like the common engine's primitives:
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1
//   Capsule   height 2, diameter 1, along y
//   Cylinder  height 2, diameter 1, along y, with caps
//   Cone      height 1, base diameter 1 at y = -0.5, apex at y = +0.5
//   Plane     10 x 10 on XZ, facing +y
//   Quad      1 x 1 on XY, facing -z (towards a camera looking along +z)
//   Egg       height 1 along y, about 0.77 wide, widest below the middle, narrower on top
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Egg };

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    // Counter-clockwise seen from outside in the engine's left-handed world: for each triangle
    // (a, b, c), cross(b - a, c - a) points the way its vertex normals do.
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    // Replaces the geometry; indices must be in range and a multiple of 3 (throws
    // std::invalid_argument otherwise). Bumps version().
    void set(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
    void clear();

    // Unique per mesh object (copies get a new one); backends key their GPU buffers on it.
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // A sphere holding every vertex (local space), for the renderer to skip what no camera sees.
    Vector3 boundsCenter() const { return boundsCenter_; }
    float boundsRadius() const { return boundsRadius_; }

    // The shared, generated mesh of a primitive; built on first use and kept for the process.
    static const Mesh& primitive(PrimitiveMesh kind);

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    Vector3 boundsCenter_{};
    float boundsRadius_ = 0;
    void computeBounds();
};

// Registered names of PrimitiveMesh, in enum order ("box", "sphere", ...), for layouts.
const std::vector<std::string>& primitiveMeshNames();

} // namespace engine
