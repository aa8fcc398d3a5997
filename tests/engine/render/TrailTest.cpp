// Trail points over game time and the ribbon built from them: spacing, ageing, clear(), widths
// and colours from head to tail, and facing the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderBuilders.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace {

// Moves an object along the x axis and checks the points its trail records, then the ribbon mesh
// built from them. Each moveTo call sets the position and runs one frame of 0.1 s, so the number
// of calls also fixes the age of every point. The first test follows the point count alone; the
// second calls buildMesh itself with a chosen eye and time, so it needs no camera.
class TrailTest : public rendertest::RenderFixture {
protected:
    TrailTest() {
        obj = e.createGameObject("Trail");
        trail = obj->addComponent<TrailRenderer>();
        trail->time = 1.0f;
        trail->minVertexDistance = 0.5f;
    }
    void moveTo(float x) {
        obj->transform().setPosition({x, 0, 0});
        e.step(0.1f);
    }
    GameObject* obj;
    TrailRenderer* trail;
};

TEST_F(TrailTest, AddsPointsOnlyAfterMovingFarEnoughAndDropsOldOnes) {
    moveTo(0);
    EXPECT_EQ(trail->pointCount(), 1);
    moveTo(0.2f);
    EXPECT_EQ(trail->pointCount(), 1) << "closer than minVertexDistance";
    // Distance is measured from the last recorded point at x = 0, not from the last frame's
    // position: 0.6 is enough, while the 0.4 moved since the previous frame would not be.
    moveTo(0.6f);
    EXPECT_EQ(trail->pointCount(), 2);
    trail->emitting = false;
    moveTo(5);
    EXPECT_EQ(trail->pointCount(), 2) << "not emitting";
    // Points go on ageing while the trail is not emitting. After this further second the newer
    // point is 1.1 s old and the older one 1.3 s, both past the limit of 1.0.
    for (int i = 0; i < 10; ++i) e.step(0.1f);
    EXPECT_EQ(trail->pointCount(), 0) << "older than time";
    trail->emitting = true;
    moveTo(6);
    moveTo(7);
    EXPECT_EQ(trail->pointCount(), 2);
    trail->clear();
    EXPECT_EQ(trail->pointCount(), 0);
}

TEST_F(TrailTest, RibbonNarrowsAndFadesFromHeadToTailFacingTheCamera) {
    trail->time = 2.0f;
    trail->startWidth = 1.0f;
    trail->endWidth = 0.0f;
    trail->startColor = {1, 0, 0, 1};
    trail->endColor = {0, 0, 1, 0};
    moveTo(0); // t = 0.1
    moveTo(1); // t = 0.2
    moveTo(2); // t = 0.3
    Mesh ribbon;
    const Vector3 eye{1, 0, -10};
    // The three points were recorded 0.1 s apart, so at this time they are 0.7, 0.8 and 0.9 s old
    // from head to tail.
    const float now = Time::time() + 0.7f; // the oldest point is 1.0 s old of 2.0
    trail->buildMesh(eye, now, ribbon);
    // The head (x = 2) is the last recorded point: 3 points, 2 vertices each.
    ASSERT_EQ(ribbon.vertices().size(), 6u);
    ASSERT_EQ(ribbon.triangleCount(), 4);
    // Vertices 2i and 2i + 1 are the two edges of the ribbon at point i, counted from the newest.
    auto width = [&](int i) {
        return Vector3::distance(ribbon.vertices()[2 * i].position, ribbon.vertices()[2 * i + 1].position);
    };
    EXPECT_NEAR(width(0), 1.0f - 0.7f / 2, 1e-4f) << "newest point, 0.7 s old";
    EXPECT_NEAR(width(2), 1.0f - 0.9f / 2, 1e-4f) << "oldest point, 0.9 s old";
    // Colour fades by age over time, like the width: 0.7 / 2 = 0.35 of the way from red to blue at
    // the head.
    EXPECT_NEAR(ribbon.vertices()[0].color.r, 1.0f - 0.35f, 1e-4f);
    EXPECT_NEAR(ribbon.vertices()[4].color.a, 1.0f - 0.45f, 1e-4f);
    EXPECT_NEAR(ribbon.vertices()[0].uv.x, 1.0f, 1e-6f) << "u = 1 at the head";
    // u follows the place along the trail, not the age: the middle point gets 0.5, though 0.8 s of
    // 2.0 would give 0.6.
    EXPECT_NEAR(ribbon.vertices()[2].uv.x, 0.5f, 1e-6f);
    EXPECT_NEAR(ribbon.vertices()[4].uv.x, 0.0f, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        Vector3 across = ribbon.vertices()[2 * i].position - ribbon.vertices()[2 * i + 1].position;
        Vector3 mid = (ribbon.vertices()[2 * i].position + ribbon.vertices()[2 * i + 1].position) * 0.5f;
        EXPECT_NEAR(Vector3::dot(across.normalized(), (eye - mid).normalized()), 0.0f, 1e-4f) << "faces the camera";
        EXPECT_NEAR(across.x, 0.0f, 1e-4f) << "perpendicular to the path";
    }
    trail->clear();
    trail->emitting = false;
    // Reuses the mesh filled above: with no points left, buildMesh must empty it and not leave the
    // old ribbon.
    trail->buildMesh(eye, now, ribbon);
    EXPECT_TRUE(ribbon.vertices().empty());
}

} // namespace
