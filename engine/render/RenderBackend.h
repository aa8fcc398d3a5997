// RenderBackend: the small contract between the render system and whatever draws. The render
// system decides what is drawn, in which order and with which camera; a backend only turns
// passes and screen quads into pixels (GLBackend) or counts them (NullBackend).
//
// Per frame: beginFrame, then drawPass for each camera in order, then drawScreenQuads (canvas
// and immediate GUI, on top), then endFrame. readPixelsRGB may be called at any time after
// beginFrame (end-of-frame routines) and after endFrame (the last frame stays readable).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace engine {

class Mesh;
class Material;
class Texture;

struct DrawItem {
    const Mesh* mesh = nullptr;         // valid for the drawPass call
    const Material* material = nullptr; // never null
    Matrix4x4 model;                    // local to world
    Color tint = Color::white();        // multiplied with the material colour
    bool twoSided = false;              // trails: no back-face culling
    bool clampTexture = false;          // sample the texture clamped at its edges, not repeated
};

struct Lighting {
    Color ambient = Color::black();
    bool hasLight = false;
    Vector3 lightDirection{0, 0, 1};   // the way the light travels (unit)
    Color lightColor = Color::black(); // colour times intensity
};

struct RenderPass {
    // Viewport in pixels, origin bottom-left, inside the frame.
    int x = 0, y = 0, width = 0, height = 0;
    CameraClearFlags clear = CameraClearFlags::SolidColor;
    Color clearColor = Color::black();
    Matrix4x4 view, projection;
    Vector3 cameraPosition;
    Lighting lighting;
    std::vector<DrawItem> opaque;      // any order (grouped by material)
    std::vector<DrawItem> transparent; // far to near; drawn blended without depth writes
};

// A textured, tinted quad in screen pixels (origin bottom-left), blended over the 3D scene.
struct ScreenQuad {
    Vector2 corners[4];  // bottom-left, bottom-right, top-right, top-left of the picture
    Vector2 uvMin{0, 0}; // texture coordinates at the bottom-left corner
    Vector2 uvMax{1, 1}; // ... and at the top-right corner
    Color color = Color::white();
    std::shared_ptr<const Texture> texture; // none: a plain colour
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Starts a frame of width x height pixels, cleared to opaque black.
    virtual void beginFrame(int width, int height) = 0;
    virtual void drawPass(const RenderPass& pass) = 0;
    virtual void drawScreenQuads(const std::vector<ScreenQuad>& quads) = 0;
    // Shows the frame (a window swaps; offscreen targets keep it).
    virtual void endFrame() = 0;
    // Whether the frame's passes and quads are wanted at all. When not, the render system
    // begins and ends frames but gathers nothing to draw (a null backend nobody records).
    virtual bool wantsDrawList() const { return true; }
    // Dynamic resolution: whether the backend can draw the camera passes at a fraction of the
    // frame's size (screen quads keep the full size), the fraction asked for, and the one in use.
    virtual bool scalesScene() const { return false; }
    virtual void setSceneScale(float /*scale*/) {}
    virtual float sceneScale() const { return 1.0f; }
    // The frame so far as 8-bit RGB, top row first (width * height * 3 bytes).
    virtual std::vector<std::uint8_t> readPixelsRGB(int& width, int& height) = 0;
};

} // namespace engine
