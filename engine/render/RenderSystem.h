// RenderSystem: the engine system that draws. Each frame (renderScene) it draws every enabled
// camera in depth order — opaque renderers, then transparent ones and trails far to near — with
// the scene's ambient light and directional light; screen quads queued during the frame (canvas,
// immediate GUI) go on top at endGUI; present shows the frame. At beginFrame it pumps the
// window's events (to the window's listener) and publishes the drawable size (Screen, which
// input reads too) and gives input the pixel scale, so add this system before the InputSystem,
// which applies the events. engine::addSystems (engine/runtime/Systems.h) adds it in its place:
//
//   engine::SystemOptions o;
//   o.render = engine::RenderMode::Offscreen;
//   engine::RenderSystem* rs = engine::addSystems(engine, o).render; // the engine owns it
//   ... engine.step(dt) ...
//   engine::ScreenCapture::writePng("shot.png"); // the last frame, at exit
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/detail/FrameKey.h"

namespace engine {

class Window;
class Material;

enum class RenderMode {
    Window,    // a visible window; falls back to Offscreen when none can be opened
    Offscreen, // GL through SDL's offscreen driver; falls back to Null when GL is unavailable
    Null,      // no GPU: everything runs, nothing is drawn
};

struct RenderOptions {
    std::string title = "Gobbledorf";
    bool vsync = true;
    int msaaSamples = 4;
    bool gles = false; // draw through an OpenGL ES 3.0 context (always so in the browser)
    // A visible window without multisampling draws straight into its own framebuffer, and a frame
    // is then read back only while it is made (end-of-frame routines). With this, frames go
    // through the backend's framebuffer and stay readable after they are shown (a screenshot
    // taken at exit), at the cost of a copy a frame.
    bool keepLastFrame = false;
};

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0; // renderers and trails drawn, summed over cameras
    int triangles = 0;
    int screenQuads = 0;
};

class RenderSystem final : public EngineSystem {
public:
    // Takes the backend and (for GL modes) the window whose context it draws with. `mode` is
    // what was obtained; width x height is the headless frame size (a window uses its drawable
    // size, followed every frame).
    RenderSystem(RenderMode mode, std::unique_ptr<Window> window, std::unique_ptr<RenderBackend> backend, int width,
                 int height);
    ~RenderSystem() override;

    RenderMode mode() const { return mode_; }
    // The window (visible or offscreen), or nullptr in Null mode. Owned by this system.
    Window* window() const { return window_.get(); }
    RenderBackend& backend() const { return *backend_; }
    // The frame size in pixels (published as Screen::width/height of the engine it was made in).
    int width() const { return width_; }
    int height() const { return height_; }

    // Sets the headless frame size from the next frame on (what a replay's screen resize does); a
    // visible window follows its drawable size instead and ignores this. Sides are 1 to 16384.
    void setFrameSize(int width, int height);

    // Takes pending window events now (beginFrame does it too).
    void pumpEvents();
    // Publishes the frame size (and a window's pixel scale) to the current engine, as every frame
    // does; a system moved into another engine calls it before that engine's first frame.
    void publishSize();

    // Queues a quad to draw over the 3D scene this frame (drawn at endGUI, in queue order).
    void drawScreenQuad(const ScreenQuad& quad);

    // Whether frames reach the backend (on by default). While off, the frame runs as before up to
    // the drawing, which is skipped, canvas pictures included; a capture then shows the last
    // frame drawn. A headless run that only keeps its last frame draws just that one.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    // Whether this frame's passes and quads go anywhere: drawing is on and the backend wants a
    // draw list (the null backend only while it records). Otherwise nothing is gathered.
    bool drawListWanted() const { return drawing_ && backend_->wantsDrawList(); }

    // What the last frame drew.
    const FrameStats& lastFrameStats() const { return stats_; }

    // Resting (on for a visible window): a frame whose draw list is exactly that of the frame on
    // screen (same size, passes, cameras, lights, items with their meshes, materials and
    // placements, screen quads with their textures) is not drawn or presented again; everything
    // else of the frame runs. A window uncovered or restored is drawn again at once. Captures see
    // the frame either way.
    void setResting(bool on);
    bool resting() const { return resting_; }
    // Frames drawn and shown, and frames that rested, since start; whether the last one rested.
    long long framesPresented() const { return framesPresented_; }
    long long framesRested() const { return framesRested_; }
    bool lastFrameRested() const { return lastFrameRested_; }
    // Draws this frame now, whatever resting would decide, for something that draws into it
    // next (the developer overlay); the frame after it is drawn too.
    void drawFrameNow();

    // Dynamic resolution (on for a visible window on a software rasteriser): the camera passes
    // are drawn at the scale DynamicResolution picks from the drawn frames' times, the screen
    // quads at full size. Ignored by a backend that cannot scale its passes.
    void setDynamicResolution(bool on);
    bool dynamicResolution() const { return resolution_ != nullptr; }
    // The scale the camera passes are drawn at (1 without dynamic resolution).
    float sceneScale() const { return sceneScale_; }

    // The frame as 8-bit RGB, top row first: the one being made when called before present
    // (from a routine waiting for the end of the frame), else the last one shown.
    std::vector<std::uint8_t> captureRGB(int& width, int& height);

    void beginFrame() override;
    void renderScene() override;
    void endGUI() override;
    void present() override;
    void sceneLoaded(Scene& scene) override;

private:
    void adaptResolution(); // feeds a drawn frame's time to the dynamic resolution
    void openFrame();       // begins the backend's frame and draws the passes and quads so far
    void drawQueuedQuads(); // the quads queued since, when the frame is open

    RenderMode mode_;
    std::unique_ptr<Window> window_; // destroyed after the backend (it holds the context)
    std::unique_ptr<RenderBackend> backend_;
    int width_, height_;
    bool frameOpen_ = false;     // the backend's frame has begun
    bool frameGathered_ = false; // this frame's passes are gathered and waiting to be shown
    bool drawing_ = true;
    std::vector<RenderPass> passes_;
    std::vector<ScreenQuad> quads_;
    std::size_t quadsDrawn_ = 0; // of quads_, sent to the backend
    bool resting_ = false;
    detail::FrameKey key_, presentedKey_;
    bool presentedValid_ = false; // presentedKey_ says what is on screen
    bool extraDrawing_ = false;   // something drew into this frame beside its draw list
    bool lastFrameRested_ = false;
    long long framesPresented_ = 0, framesRested_ = 0;
    float sceneScale_ = 1.0f;
    std::unique_ptr<DynamicResolution> resolution_;
    using Clock = std::chrono::steady_clock;
    Clock::time_point frameStart_{}, previousFrameStart_{};
    bool previousFrameDrawn_ = false; // the interval to this frame is one between drawn frames
    FrameStats stats_;
    std::shared_ptr<Material> defaultMaterial_;
    std::vector<std::unique_ptr<Mesh>> trailMeshes_; // scratch ribbons, reused every pass
};

// Builds a render system, falling back as RenderMode describes with one log line per fallback.
// width x height: the window's size in window units, or the headless frame size.
std::unique_ptr<RenderSystem> createRenderSystem(RenderMode mode, int width, int height,
                                                 const RenderOptions& options = {});

const char* renderModeName(RenderMode mode);

} // namespace engine
