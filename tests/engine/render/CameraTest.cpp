// Camera projection: known pixel positions, round trips through screen rays for several
// viewports and screen sizes, and the choice of the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderBuilders.h"
#include "engine/core/Transform.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

class CameraTest : public RenderFixture {};

// The rect gives x, y, width and height as fractions of the screen, measured from the bottom left,
// so a larger y in the expected value is higher on the screen.
struct KnownCase {
    const char* name;
    int screenW, screenH;
    Vector4 rect;
    Vector3 point;
    Vector3 expected; // pixels and depth
};

// With a 90 degree field of view the visible half height equals the depth, here 5, and the half
// width is that times the aspect. On the full 200 x 100 screen the half width is 10, so x = -5
// falls halfway between centre and left edge, at pixel 50. The right half viewport is 100 x 100,
// so x = 5 already reaches its edge at 200. The last rect would run from pixel 100 to 300; cut at
// 200, its centre is 150.
TEST_F(CameraTest, ProjectsKnownPointsToPixels) {
    // Camera at the origin looking along +z, 90 degrees vertical field of view.
    const KnownCase cases[] = {
        {"centre", 200, 100, {0, 0, 1, 1}, {0, 0, 5}, {100, 50, 5}},
        {"top edge", 200, 100, {0, 0, 1, 1}, {0, 5, 5}, {100, 100, 5}},
        {"right edge (aspect 2)", 200, 100, {0, 0, 1, 1}, {10, 0, 5}, {200, 50, 5}},
        {"left and down", 200, 100, {0, 0, 1, 1}, {-5, -2.5f, 5}, {50, 25, 5}},
        {"right half viewport centre", 200, 100, {0.5f, 0, 0.5f, 1}, {0, 0, 5}, {150, 50, 5}},
        {"right half viewport edge (aspect 1)", 200, 100, {0.5f, 0, 0.5f, 1}, {5, 0, 5}, {200, 50, 5}},
        {"letterboxed band", 100, 200, {0, 0.25f, 1, 0.5f}, {0, 5, 5}, {50, 150, 5}},
        {"rect cut at the screen edge", 200, 100, {0.5f, 0, 1, 1}, {0, 0, 5}, {150, 50, 5}},
    };
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 1});
    cam->fieldOfView = 90;
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One camera serves all cases, so both the screen size and the rect are set before
        // projecting: the aspect comes from the two together.
        Screen::setSize(c.screenW, c.screenH);
        cam->rect = c.rect;
        Vector3 s = cam->worldToScreenPoint(c.point);
        EXPECT_NEAR(s.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(s.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(s.z, c.expected.z, 1e-4f);
    }
}

// Seen from z = 10 looking towards -z, the camera's right is world -x, so a point at +x must land
// left of the centre while +y stays up. No screen size is set here; the 320 relies on a screen 640
// pixels wide.
TEST_F(CameraTest, LeftHandedCameraLookingBackSeesPlusXOnTheLeft) {
    Camera* cam = addCamera({0, 0, 10}, {0, 0, 0});
    Vector3 centre = cam->worldToScreenPoint({0, 0, 0});
    Vector3 plusX = cam->worldToScreenPoint({1, 0, 0});
    Vector3 plusY = cam->worldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(centre.x, 320, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_LT(plusX.x, centre.x);
    EXPECT_GT(plusY.y, centre.y);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, 20}).z, 0) << "a point behind the camera has negative depth";
}

struct RoundTrip {
    const char* name;
    int screenW, screenH;
    Vector4 rect;
};

TEST_F(CameraTest, ScreenRayThroughProjectedPointPassesThroughIt) {
    const RoundTrip viewports[] = {
        {"full 640x480", 640, 480, {0, 0, 1, 1}},
        {"pillarboxed 1920x1080", 1920, 1080, {0.124148f, 0, 0.751705f, 1}},
        {"letterboxed portrait 800x1280", 800, 1280, {0, 0.266156f, 1, 0.467687f}},
        {"upper right quarter", 1024, 768, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    const Vector3 points[] = {{0, 0, 0}, {3, 1, 2}, {-4, 2.5f, -1}, {1, -3, 6}, {0.2f, 0.1f, -3}};
    Camera* cam = addCamera({2, 5, -12}, {0, 1, 0});
    cam->fieldOfView = 50;
    cam->nearClipPlane = 0.5f;
    for (const RoundTrip& v : viewports)
        for (const Vector3& p : points) {
            SCOPED_TRACE(std::string(v.name) + " point " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                         std::to_string(p.z));
            Screen::setSize(v.screenW, v.screenH);
            cam->rect = v.rect;
            Vector3 s = cam->worldToScreenPoint(p);
            // The ray must start on the near plane whatever depth the projected point carries in
            // its z.
            Ray ray = cam->screenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            Vector3 toPoint = p - ray.origin;
            float along = Vector3::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0) << "the point lies ahead on the ray";
            // The cross product with a unit vector has the length of the perpendicular distance,
            // which is why the direction's length is checked first.
            float off = Vector3::cross(toPoint, ray.direction).magnitude();
            EXPECT_LT(off, 2e-3f) << "distance of the point from the ray";
            Vector3 forward = cam->transform().forward();
            // The near distance is measured along the camera's forward axis. For a pixel off the
            // centre the ray's origin is farther than 0.5 from the camera itself.
            EXPECT_NEAR(Vector3::dot(ray.origin - cam->transform().position(), forward), 0.5f, 1e-4f)
                << "the ray starts on the near plane";
            // Depth is also the distance along forward, not the straight distance to the point.
            EXPECT_NEAR(s.z, Vector3::dot(p - cam->transform().position(), forward), 1e-3f);
        }
}

// Drawing outside the rectangle: the drawn projection puts every world point, inside the
// rectangle or beyond it, on the pixel that worldToScreenPoint names, so rays and pictures agree
// over the whole screen.
TEST_F(CameraTest, DrawnProjectionOverTheWholeScreenMatchesTheScreenPoints) {
    const RoundTrip viewports[] = {
        {"pillarboxed 2400x1080", 2400, 1080, {0.1974f, 0, 0.6052f, 1}},
        {"letterboxed portrait 800x1280", 800, 1280, {0, 0.266156f, 1, 0.467687f}},
        {"off centre", 1024, 768, {0.5f, 0.25f, 0.5f, 0.5f}},
    };
    const Vector3 points[] = {{0, 0, 0}, {30, 1, 2}, {-25, 2.5f, -1}, {1, -13, 6}, {0.2f, 14, -3}};
    Camera* cam = addCamera({2, 5, -12}, {0, 1, 0});
    cam->fieldOfView = 50;
    cam->drawOutsideRect = true;
    for (const RoundTrip& v : viewports) {
        Screen::setSize(v.screenW, v.screenH);
        cam->rect = v.rect;
        // The expected rectangle starts at 0, 0, so the pixel sums below need only its width and
        // height.
        const Vector4 drawn = cam->drawnPixelRect();
        EXPECT_EQ(drawn, (Vector4{0, 0, static_cast<float>(v.screenW), static_cast<float>(v.screenH)})) << v.name;
        for (const Vector3& p : points) {
            SCOPED_TRACE(std::string(v.name) + " point " + std::to_string(p.x) + "," + std::to_string(p.y));
            Vector3 c = cam->worldToCameraMatrix().multiplyPoint3x4(p);
            Vector4 clip = cam->drawnProjectionMatrix() * Vector4{c.x, c.y, c.z, 1};
            // Dividing by w gives -1 to 1 across the drawn area; adding 1 and halving turns that
            // into 0 to 1, then into pixels. A clip x of 0 on the 2400-pixel screen gives 1200.
            const float px = (clip.x / clip.w + 1) * 0.5f * drawn.z, py = (clip.y / clip.w + 1) * 0.5f * drawn.w;
            const Vector3 s = cam->worldToScreenPoint(p);
            EXPECT_NEAR(px, s.x, 0.05f);
            EXPECT_NEAR(py, s.y, 0.05f);
        }
    }
    cam->drawOutsideRect = false;
    EXPECT_EQ(cam->drawnPixelRect(), cam->pixelRect());
}

// On 1920 pixels, 0.125 gives a left edge of 240 and 0.75 a width of 1440.
TEST_F(CameraTest, PixelRectAndAspectFollowTheViewportAndScreen) {
    Screen::setSize(1920, 1080);
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 1});
    cam->rect = {0.125f, 0, 0.75f, 1};
    Vector4 r = cam->pixelRect();
    EXPECT_FLOAT_EQ(r.x, 240);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, 1440);
    EXPECT_FLOAT_EQ(r.w, 1080);
    EXPECT_EQ(cam->pixelWidth(), 1440);
    EXPECT_FLOAT_EQ(cam->aspect(), 1440.0f / 1080.0f);
    // Width and height are both zero here, so a plain division would have no usable result; the
    // aspect falls back to 1.
    cam->rect = {0.5f, 0.5f, 0, 0};
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f) << "an empty viewport keeps a usable aspect";
}

// The untagged camera is made first, so the tag is shown to win over age. A disabled component and
// an inactive object each take a camera out of the choice.
TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = addCamera({0, 0, 0}, {0, 0, 1}, "Untagged");
    EXPECT_EQ(Camera::main(), plain);
    Camera* tagged = addCamera({0, 0, 0}, {0, 0, 1}, "MainCamera");
    Camera* tagged2 = addCamera({0, 0, 0}, {0, 0, 1}, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(), tagged2);
    tagged2->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), plain);
    engine::destroy(&plain->gameObject());
    // The step lets the destruction take effect before the last check. Both tagged cameras still
    // exist then, so the null result shows that the fallback skips disabled and inactive cameras
    // too.
    e.step(0.02f);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
