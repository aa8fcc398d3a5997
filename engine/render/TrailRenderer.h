// TrailRenderer: a ribbon through the recent positions of its object, turned to face the
// camera, narrowing from startWidth at the head to endWidth at the tail and fading from
// startColor to endColor by age (game time). Drawn blended and two-sided after opaque geometry,
// with its material's texture stretched once along the ribbon (u = 1 at the head, under the
// object, down to 0 at the oldest point; v across) and sampled clamped at its edges.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
public:
    ~TrailRenderer() override;

    float time = 5.0f;              // seconds a point stays on the trail
    float startWidth = 1.0f;        // world units, at the head
    float endWidth = 0.0f;          // at the oldest point
    float minVertexDistance = 0.1f; // the object moves this far before a new point is added
    bool emitting = true;           // false: no new points; the old ones still age away
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};

    // Removes every point; the trail starts again from the object's present position.
    void clear() { points_.clear(); }
    // Records a point at game time now, as if the object had passed there (a head that went
    // along a path within one frame); skipped when not emitting or nearer than
    // minVertexDistance to the last point.
    void addPoint(Vector3 worldPosition);
    // Recorded points, oldest first (the live head at the object's position is added when
    // drawing).
    int pointCount() const { return static_cast<int>(points_.size()); }

    // The ribbon as seen from `cameraPosition` at game time `now`, in world space. Empty when
    // fewer than two points are live.
    void buildMesh(Vector3 cameraPosition, float now, Mesh& out) const;

    static void describe(Describe<TrailRenderer>& d);
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    struct Point {
        Vector3 position;
        float birth; // game time it was added
    };
    std::vector<Point> points_;
};

} // namespace engine
