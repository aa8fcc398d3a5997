// GLBackend: draws passes with OpenGL 3.3 core or OpenGL ES 3.0 (the same shaders under either
// version line). It renders into its own framebuffer (multisampled when asked), so a frame can
// be read back at any time, and shows it by blitting to the window's framebuffer.
//
// Implements: lit (Lambert + ambient; per vertex on a software rasteriser) and unlit shading,
// main texture with offset and scale (no texture fetch for items and quads without one), the
// "_Cutoff" mask (see Material.h), opaque then blended geometry, back-face culling (none for
// two-sided items), screen quads on top, RGB read-back, and dynamic resolution of the 3D passes.
// A frame is painted once: its first pass's clear when that covers it, else black. Meshes and
// textures are uploaded on first use, again when their version changes, and freed some frames
// after they were last drawn.
//
// Threading: every call on the thread whose GL context is current; the context must stay
// current and alive for the backend's whole life.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class GLBackend final : public RenderBackend {
public:
    struct Options {
        bool gles = false;   // the context is OpenGL ES 3.0+ rather than desktop GL 3.3 core
        int msaaSamples = 4; // 0 or 1: no multisampling; clamped to what the driver offers
        // False: no multisampling when the renderer is a software rasteriser (Mesa's llvmpipe,
        // softpipe, swrast), which cannot afford it at a window's frame rate.
        bool msaaInSoftware = true;
        // Called by endFrame after the frame is blitted to framebuffer 0 of presentWidth x
        // presentHeight (a window's swap). Empty: the frame stays in the backend's framebuffer.
        std::function<void()> swap;
        // With a swap and no multisampling: draw straight into the window's framebuffer (which
        // then needs a depth buffer), saving the copy of every frame. A frame can then be read
        // back only while it is made (before endFrame).
        bool drawToWindow = false;
    };

    // Throws std::runtime_error (with the driver's message) when the shaders do not build or the
    // framebuffer cannot be made.
    GLBackend(int width, int height, Options options);
    ~GLBackend() override;
    GLBackend(const GLBackend&) = delete;
    GLBackend& operator=(const GLBackend&) = delete;

    const char* name() const override;
    void beginFrame(int width, int height) override;
    void drawPass(const RenderPass& pass) override;
    void drawScreenQuads(const std::vector<ScreenQuad>& quads) override;
    void endFrame() override;
    std::vector<std::uint8_t> readPixelsRGB(int& width, int& height) override;
    // A software rasteriser without multisampling draws the 3D passes at a fraction of the
    // frame's size when asked (at least kMinSceneScale), scaled up before the screen quads.
    static constexpr float kMinSceneScale = 0.25f;
    bool scalesScene() const override;
    void setSceneScale(float scale) override;
    float sceneScale() const override;

    // Size of the window's framebuffer that endFrame blits to (the drawable size).
    void setPresentSize(int width, int height);
    // The samples actually used (0 without multisampling).
    int msaaSamples() const;
    // Whether frames are drawn straight into the window's framebuffer (Options::drawToWindow).
    bool drawsToWindow() const;
    // The driver's renderer name (GL_RENDERER) and whether it rasterises in software.
    const std::string& rendererName() const;
    bool softwareRenderer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
