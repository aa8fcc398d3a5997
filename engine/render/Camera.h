// Camera: a perspective view from its object's transform (looking along its +z, +y up) into a
// rectangle of the screen. Projects world points to screen pixels and turns pixels into rays.
// Screen pixels have their origin at the bottom-left of the screen, +y up.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/Registry.h"

namespace engine {

// What a camera clears in its rectangle before drawing.
enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera final : public Component {
public:
    ~Camera() override;

    // Projection; values out of range are clamped where used (fov 0.001..179, near >= 0.0001,
    // far beyond near).
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f; // world units
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.55f, 0.78f, 0.96f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0.0f; // cameras draw in increasing depth; equal depths keep their order
    // Viewport rectangle in screen fractions (x, y, width, height), origin bottom-left. Parts
    // outside 0..1 are cut off; the rest of the screen is left to other cameras (black bars
    // when letterboxed or pillarboxed), unless drawOutsideRect is set.
    Vector4 rect{0, 0, 1, 1};
    // The picture inside `rect` stays exactly as it is and the same projection carries on over
    // the whole screen, as one camera with a larger picture: a view fitted to a design aspect
    // then shows more of the world where the bars would be. Projections and rays follow the
    // same mapping (they already extend past the rectangle), so a pixel anywhere on the screen
    // sees what is drawn there.
    bool drawOutsideRect = false;
    // Moves the drawn picture by this many pixels (a camera shake). Drawing only: the
    // projections, worldToScreenPoint and screenPointToRay below ignore it, so rays stay true.
    Vector2 pictureShift{0, 0};

    // The first enabled camera (active object, current engine) tagged "MainCamera", else the
    // first enabled camera; nullptr when there is none.
    static Camera* main();
    // Every enabled camera of the current engine, in drawing order (by depth).
    static std::vector<Camera*> allCameras();

    // The viewport in pixels of the current Screen: (x, y, width, height), bottom-left origin.
    Vector4 pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const; // pixel width / pixel height (1 for an empty rectangle)

    Matrix4x4 worldToCameraMatrix() const; // ignores the transform's scale
    Matrix4x4 projectionMatrix() const;    // left-handed, GL clip space, over pixelRect()

    // What the camera draws into: pixelRect(), or the whole screen with drawOutsideRect. The
    // drawn projection maps a world point to the same pixel in that area as projectionMatrix()
    // does in pixelRect(), moved by pictureShift.
    Vector4 drawnPixelRect() const;
    Matrix4x4 drawnProjectionMatrix() const;

    // Screen pixels (x, y) of a world point; z is its distance in front of the camera along
    // its forward axis (negative behind it).
    Vector3 worldToScreenPoint(Vector3 worldPoint) const;
    // The ray from the near plane through a screen pixel (z ignored); direction normalised.
    Ray screenPointToRay(Vector3 screenPoint) const;

    static void describe(Describe<Camera>& d);
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
