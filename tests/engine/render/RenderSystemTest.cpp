// The render system without a GPU: what each camera is asked to draw and in which order, the
// scene's lighting, captures of the right size, the fallback to the null renderer, and the
// window's handling of focus, close and F11.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "RenderBuilders.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"
#include "tests/support/Environment.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

// Puts a null render system of 320x200 on the fixture's engine in place of a GPU one. The tests
// follow one path: build a scene with the inherited addCamera and addShape, step the engine, then
// read what the backend recorded and the system's statistics for that frame.
class NullRenderTest : public RenderFixture {
protected:
    NullRenderTest() {
        auto rs = createRenderSystem(RenderMode::Null, 320, 200);
        // Both raw pointers are taken before the move below empties rs. The engine owns the system
        // from then on, so they are for looking only and hold as long as the system stays in the
        // engine.
        system = rs.get();
        backend = dynamic_cast<NullBackend*>(&rs->backend());
        // With recording off the backend gathers no passes or quads, so the tests that read
        // passes() or screenQuads() depend on this.
        backend->setRecording(true);
        e.addSystem(std::move(rs));
    }
    RenderSystem* system = nullptr;
    NullBackend* backend = nullptr;
};

TEST_F(NullRenderTest, RunsFramesAndCapturesABlackPictureOfTheScreenSize) {
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(system->mode(), RenderMode::Null);
    EXPECT_EQ(system->window(), nullptr);
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 200);
    addCamera({0, 0, -10}, {0, 0, 0});
    addShape("A", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    addShape("B", PrimitiveMesh::Sphere, {1, 0, 0}, Color::white());
    LogCapture log;
    for (int i = 0; i < 3; ++i) e.step(0.02f);
    EXPECT_EQ(backend->framesEnded(), 3);
    // The statistics cover the last frame alone and do not add up: after three frames of two
    // shapes there are 2 draw calls, not 6.
    EXPECT_EQ(system->lastFrameStats().cameras, 1);
    EXPECT_EQ(system->lastFrameStats().drawCalls, 2);
    EXPECT_EQ(system->lastFrameStats().triangles, Mesh::primitive(PrimitiveMesh::Box).triangleCount() +
                                                      Mesh::primitive(PrimitiveMesh::Sphere).triangleCount());
    int w = 0, h = 0;
    auto rgb = ScreenCapture::captureRGB(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    ASSERT_EQ(rgb.size(), 320u * 200u * 3u);
    // Every byte being zero is checked by count: 320 * 200 * 3 = 192000 zeros in 192000 bytes.
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<long>(rgb.size()));
    // A second capture, so that the count of 1 below proves the message is not repeated with each
    // capture.
    ScreenCapture::captureRGB(w, h);
    const std::string line = "render: the null renderer captures a black 320x200 picture (nothing is drawn)";
    auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), line), 1) << "said once";
}

TEST_F(NullRenderTest, CapturesBeforeTheFirstFrameHaveTheScreenSize) {
    int w = 0, h = 0;
    // No step has run yet, so the size has to come from the render system's creation and not from
    // a drawn frame.
    EXPECT_EQ(ScreenCapture::captureRGB(w, h).size(), 320u * 200u * 3u);
    EXPECT_EQ(w, 320);
}

TEST_F(NullRenderTest, CamerasDrawInDepthOrderAndSkipEmptyViewports) {
    // The cameras are made in an order that differs from their depths, so creation order cannot
    // pass for depth order. The expected sequence is front (-1), middle (its depth left at the
    // default), back (2).
    Camera* back = addCamera({0, 0, -10}, {0, 0, 0});
    back->depth = 2;
    back->backgroundColor = {1, 0, 0, 1};
    Camera* front = addCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
    front->depth = -1;
    front->backgroundColor = {0, 1, 0, 1};
    Camera* middle = addCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
    middle->backgroundColor = {0, 0, 1, 1};
    // The rect is in fractions of the 320x200 screen: x = 0.25 * 320 = 80, y = 0.5 * 200 = 100,
    // width = 0.5 * 320 = 160, height = 0.5 * 200 = 100. These are the pixel values checked at the
    // end.
    middle->rect = {0.25f, 0.5f, 0.5f, 0.5f};
    Camera* empty = addCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
    // Starts at 1.2 screen widths, past the right edge at 1, so no part of this viewport is on the
    // screen and the camera gets no pass.
    empty->rect = {1.2f, 0, 0.5f, 1};
    Camera* off = addCamera({0, 0, -10}, {0, 0, 0}, "Untagged");
    off->setEnabled(false);
    e.step(0.02f);
    // Five cameras give three passes: the one with the empty viewport and the disabled one are
    // left out. The clear colours then tell which camera each pass belongs to.
    ASSERT_EQ(backend->passes().size(), 3u);
    EXPECT_EQ(backend->passes()[0].clearColor, front->backgroundColor);
    EXPECT_EQ(backend->passes()[1].clearColor, middle->backgroundColor);
    EXPECT_EQ(backend->passes()[2].clearColor, back->backgroundColor);
    const RenderPass& m = backend->passes()[1];
    EXPECT_EQ(m.x, 80);
    EXPECT_EQ(m.y, 100);
    EXPECT_EQ(m.width, 160);
    EXPECT_EQ(m.height, 100);
}

TEST_F(NullRenderTest, TransparentItemsAndTrailsComeAfterOpaqueOnesFarToNear) {
    addCamera({0, 0, -10}, {0, 0, 0});
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    // The near quad is made before the far one, so drawing in creation order would fail. From the
    // camera at z = -10 the distances are 5 for this quad, 12 for the trail and 15 for the far
    // quad.
    addShape("NearGlass", PrimitiveMesh::Quad, {0, 0, -5}, Color::white(), glass);
    addShape("Solid", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    addShape("FarGlass", PrimitiveMesh::Quad, {0, 0, 5}, Color::white(), glass);
    auto* hidden = addShape("Hidden", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    hidden->setEnabled(false);
    auto* inactive = addShape("Inactive", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    inactive->gameObject().setActive(false);
    GameObject* trailObj = e.createGameObject("Trail");
    trailObj->transform().setPosition({0, 0, 2});
    auto* trail = trailObj->addComponent<TrailRenderer>();
    // Well below the one unit the object moves between the two steps, so that the move extends the
    // trail and gives it something to draw.
    trail->minVertexDistance = 0.01f;
    e.step(0.02f);
    trailObj->transform().setPosition({1, 0, 2});
    e.step(0.02f);

    ASSERT_EQ(backend->passes().size(), 1u);
    // The passes are those of the latest frame only: two steps with one camera still leave a
    // single pass.
    const RenderPass& p = backend->passes()[0];
    ASSERT_EQ(p.opaque.size(), 1u);
    // Row 3 of the model matrix holds the translation, so m[3][2] is the object's z and identifies
    // which shape an item came from.
    EXPECT_EQ(p.opaque[0].model.m[3][2], 0.0f);
    ASSERT_EQ(p.transparent.size(), 3u);
    EXPECT_EQ(p.transparent[0].model.m[3][2], 5.0f) << "far glass first";
    // The trail is recognised by being two-sided rather than by a position in its matrix.
    EXPECT_TRUE(p.transparent[1].twoSided) << "the trail (z = 2) between them";
    EXPECT_EQ(p.transparent[2].model.m[3][2], -5.0f);
    // One opaque item and three transparent ones; the disabled renderer and the inactive object
    // add nothing.
    EXPECT_EQ(system->lastFrameStats().drawCalls, 4);
}

TEST_F(NullRenderTest, PassesCarryTheAmbientAndDirectionalLight) {
    addCamera({0, 0, -10}, {0, 0, 0});
    GameObject* lightObj = e.createGameObject("Sun");
    lightObj->transform().setEulerAngles({90, 0, 0}); // nose down: shines straight down
    auto* sun = lightObj->addComponent<Light>();
    sun->color = {1, 0.5f, 0.25f, 1};
    sun->intensity = 2;
    RenderSettings::setAmbientLight({0.1f, 0.2f, 0.3f, 1});
    e.step(0.02f);
    const Lighting& l = backend->passes().at(0).lighting;
    EXPECT_EQ(l.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(l.hasLight);
    // The direction comes out of a rotation, so it is compared with a tolerance instead of
    // exactly.
    EXPECT_NEAR(l.lightDirection.y, -1, 1e-5f);
    // Intensity is already multiplied into the colour but not into alpha: (1, 0.5, 0.25) * 2 = (2,
    // 1, 0.5), with alpha still 1.
    EXPECT_EQ(l.lightColor, (Color{2, 1, 0.5f, 1}));
    sun->setEnabled(false);
    e.step(0.02f);
    // Read from passes() again, because the step has gathered a new pass and l belongs to the
    // earlier frame.
    EXPECT_FALSE(backend->passes().at(0).lighting.hasLight);
}

TEST_F(NullRenderTest, SceneAmbientLightSettingAppliesOnLoadAndResetsWithoutIt) {
    using nlohmann::json;
    // loadSceneDoc returns an empty string on success and the error text otherwise. Three
    // components are enough for the setting; alpha then becomes 1.
    ASSERT_EQ(ctx.loadSceneDoc({{"settings", {{"ambientLight", {0.5, 0.6, 0.7}}}}, {"objects", json::array()}}), "");
    EXPECT_EQ(RenderSettings::ambientLight(), (Color{0.5f, 0.6f, 0.7f, 1}));
    // A scene without the setting goes back to the default, so one scene's ambient light does not
    // leak into the next.
    ASSERT_EQ(ctx.loadSceneDoc({{"objects", json::array()}}), "");
    EXPECT_EQ(RenderSettings::ambientLight(), RenderSettings::defaultAmbientLight());
    // A value of the wrong kind makes the load report an error that names the setting and the
    // forms it accepts.
    std::string err = ctx.loadSceneDoc({{"settings", {{"ambientLight", "bright"}}}, {"objects", json::array()}});
    EXPECT_NE(err.find("ambientLight"), std::string::npos) << err;
    EXPECT_NE(err.find("expected [r, g, b] or [r, g, b, a]"), std::string::npos) << err;
}

// What a camera cannot see is not in its pass: behind it, far to a side, past its far plane; what
// reaches into the view, however far its centre is, stays.
TEST_F(NullRenderTest, ItemsOutsideACamerasViewAreLeftOutOfItsPass) {
    addCamera({0, 0, -10}, {0, 0, 0});
    addShape("InView", PrimitiveMesh::Sphere, {0, 0, 0}, Color::white());
    // The camera stands at z = -10 and looks towards +z, so this sphere is 10 units behind it.
    addShape("Behind", PrimitiveMesh::Sphere, {0, 0, -20}, Color::white());
    addShape("FarLeft", PrimitiveMesh::Box, {-200, 0, 0}, Color::white());
    addShape("PastFar", PrimitiveMesh::Box, {0, 0, 5000}, Color::white());
    MeshRenderer* wide = addShape("Wide", PrimitiveMesh::Box, {-60, 0, 0}, Color::white());
    // A test of the centre point alone would drop this box; its scaled extent has to be taken into
    // account for it to stay among the two opaque items.
    wide->transform().setLocalScale({100, 1, 1}); // its centre out of view, its right end in it
    MeshRenderer* glass = addShape("Glass", PrimitiveMesh::Quad, {0, 0, 30}, Color::white(), unlit());
    // Set on the shared material, so the quad behind the camera, which is given the same material,
    // is transparent too. Only one of the two may reach the transparent list.
    glass->sharedMaterial()->transparent = true;
    addShape("GlassBehind", PrimitiveMesh::Quad, {0, 0, -30}, Color::white(), glass->sharedMaterial());
    e.step(0.02f);
    ASSERT_EQ(backend->passes().size(), 1u);
    const RenderPass& p = backend->passes()[0];
    EXPECT_EQ(p.opaque.size(), 2u) << "the sphere in view and the wide box";
    EXPECT_EQ(p.transparent.size(), 1u);
    // Two opaque and one transparent item: shapes that are culled do not count as draw calls
    // either.
    EXPECT_EQ(system->lastFrameStats().drawCalls, 3);
}

// A headless run records nothing: its frames begin and end, no pass or quad is gathered, and a
// capture is still a black picture of the screen.
TEST_F(NullRenderTest, WithoutRecordingNothingIsGatheredYetFramesRunAndCapture) {
    backend->setRecording(false);
    addCamera({0, 0, -10}, {0, 0, 0});
    addShape("A", PrimitiveMesh::Box, {0, 0, 0}, Color::white());
    // Queued while nothing records, so the quad must be dropped, not kept for a later frame.
    system->drawScreenQuad(ScreenQuad{});
    e.step(0.02f);
    EXPECT_FALSE(system->drawListWanted());
    EXPECT_EQ(backend->framesEnded(), 1);
    EXPECT_TRUE(backend->passes().empty());
    EXPECT_TRUE(backend->screenQuads().empty());
    EXPECT_EQ(system->lastFrameStats().drawCalls, 0);
    int w = 0, h = 0;
    auto rgb = ScreenCapture::captureRGB(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(rgb.size(), 320u * 200u * 3u);
    backend->setRecording(true);
    // Recording takes effect again with the next frame, and the box that was there all along is
    // its one draw call.
    e.step(0.02f);
    EXPECT_EQ(system->lastFrameStats().drawCalls, 1);
}

// A resting render system shows a frame only when it would differ from the one on screen.
struct ChangeCase {
    // Names the case in the failure trace.
    const char* what;
    // Makes one change through the box's renderer, the camera or the render system; a case that
    // needs the material, texture or quad colour captures it instead.
    std::function<void(MeshRenderer&, Camera&, RenderSystem&)> change;
};

TEST_F(NullRenderTest, ARestingScreenIsDrawnAgainOnlyWhenSomethingOnItChanges) {
    system->setResting(true);
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0});
    auto material = unlit({1, 0, 0, 1});
    MeshRenderer* box = addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, Color::white(), material);
    // 2 * 2 pixels of 4 bytes make the 16 bytes, all 255: opaque white.
    auto texture = std::make_shared<Texture>(2, 2, std::vector<std::uint8_t>(16, 255));
    // A canvas-like quad queued every frame, as the UI system does.
    Color quadColor = Color::white();
    struct Queue : Component {
        std::function<void()> each;
        void onGUI() override { each(); }
    };
    // Captures the test's locals by reference, so a later change of quadColor or of the texture's
    // pixels shows in the next queued quad. The engine must not be stepped once those locals are
    // gone.
    e.createGameObject("Queue")->addComponent<Queue>()->each = [&] {
        ScreenQuad q;
        q.corners[1] = {10, 0};
        q.corners[2] = {10, 10};
        q.corners[3] = {0, 10};
        q.color = quadColor;
        q.texture = texture;
        system->drawScreenQuad(q);
    };
    // Steps the engine and returns how many of those frames the backend really finished. A rested
    // frame does not reach it, so 0 means that all of them rested.
    auto drawnOf = [&](int frames) {
        const int before = backend->framesEnded();
        for (int i = 0; i < frames; ++i) e.step(0.02f);
        return backend->framesEnded() - before;
    };
    EXPECT_EQ(drawnOf(1), 1) << "the first frame";
    EXPECT_EQ(drawnOf(5), 0) << "nothing changed";
    EXPECT_TRUE(system->lastFrameRested());

    // The changes pile up, since none is undone before the next. Hiding the box has to come last:
    // once it is hidden, moving or tinting it would no longer alter the picture.
    const ChangeCase changes[] = {
        {"an object moves",
         [](MeshRenderer& r, Camera&, RenderSystem&) {
             r.transform().translate({0.1f, 0, 0});
         }},
        {"the camera turns",
         [](MeshRenderer&, Camera& c, RenderSystem&) {
             c.transform().rotate({0, 1, 0});
         }},
        {"a shared material fades", [&](MeshRenderer&, Camera&, RenderSystem&) { material->color.a = 0.5f; }},
        {"a tint changes",
         [](MeshRenderer& r, Camera&, RenderSystem&) {
             r.color = {0, 1, 0, 1};
         }},
        {"a quad's colour changes", [&](MeshRenderer&, Camera&, RenderSystem&) { quadColor.a = 0.25f; }},
        {"a quad's picture is redrawn",
         [&](MeshRenderer&, Camera&, RenderSystem&) { texture->setPixels(2, 2, std::vector<std::uint8_t>(16, 7)); }},
        {"the ambient light changes",
         [](MeshRenderer&, Camera&, RenderSystem&) {
             // The box's material is unlit, yet a new ambient colour is still expected to cause a
             // redraw: the comparison covers the lighting, not just its visible effect.
             RenderSettings::setAmbientLight({0.3f, 0.3f, 0.3f, 1});
         }},
        {"the object is hidden", [](MeshRenderer& r, Camera&, RenderSystem&) { r.setEnabled(false); }},
    };
    for (const ChangeCase& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(*box, *cam, *system);
        // Exactly one frame per change: the first step shows it, and the three after it match what
        // is on screen.
        EXPECT_EQ(drawnOf(1), 1);
        EXPECT_EQ(drawnOf(3), 0) << "and it rests again";
    }

    // A capture of a resting frame draws it, so that what is read is this frame.
    struct Grab : Component {
        RenderSystem* rs = nullptr;
        int width = 0;
        void start() override {
            // The lambda captures nothing and takes the component as an argument. A coroutine
            // keeps its parameters in its own frame, while captures would live in the temporary
            // lambda, which is gone before the routine resumes.
            startRoutine([](Grab* g) -> Routine {
                co_await WaitEndOfFrame{};
                int h2 = 0;
                g->rs->captureRGB(g->width, h2);
            }(this));
        }
    };
    e.createGameObject("Grab")->addComponent<Grab>()->rs = system;
    // Nothing on the screen has changed since the last rest, so the capture alone accounts for
    // this drawn frame. It happens once because start() runs once.
    EXPECT_EQ(drawnOf(1), 1) << "captured";
    int w = 0, h = 0;
    ScreenCapture::captureRGB(w, h);
    EXPECT_EQ(w, 320);
    // Something drawing into the frame itself (the overlay) makes it, and the next one, drawn.
    struct Overlay : Component {
        RenderSystem* rs = nullptr;
        bool on = true;
        void onGUI() override {
            // Called from onGUI, while the frame is still being made, so the system cannot let
            // that frame rest.
            if (on) rs->drawFrameNow();
        }
    };
    auto* overlay = e.createGameObject("Overlay")->addComponent<Overlay>();
    overlay->rs = system;
    // Both frames are drawn although the overlay asks the same each time: what it draws directly
    // cannot be compared with the previous frame.
    EXPECT_EQ(drawnOf(2), 2);
    overlay->on = false;
    EXPECT_EQ(drawnOf(1), 1) << "the overlay's last drawing is wiped";
    EXPECT_EQ(drawnOf(2), 0);
    // Each frame is counted once, as presented or as rested, so the two counters together equal
    // the engine's frame count.
    EXPECT_EQ(system->framesPresented() + system->framesRested(), e.timeState().frameCount);
}

TEST_F(NullRenderTest, ScreenQuadsAreDrawnOnceInTheFrameTheyWereQueued) {
    addCamera({0, 0, -10}, {0, 0, 0});
    ScreenQuad q;
    q.corners[0] = {0, 0};
    q.corners[1] = {10, 0};
    q.corners[2] = {10, 10};
    q.corners[3] = {0, 10};
    system->drawScreenQuad(q);
    // The same quad queued twice stays two quads; they are not merged.
    system->drawScreenQuad(q);
    e.step(0.02f);
    EXPECT_EQ(backend->screenQuads().size(), 2u);
    EXPECT_EQ(system->lastFrameStats().screenQuads, 2);
    e.step(0.02f);
    // The queue is emptied with the frame, so whoever wants a lasting quad has to queue it again
    // every frame.
    EXPECT_TRUE(backend->screenQuads().empty());
}

class EndOfFrameGrabber final : public Component {
public:
    int width = 0, height = 0;
    Routine grab() {
        // Suspends until the frame's end, so the capture reads the frame being made. The routine
        // uses the component's fields and needs the component alive until then.
        co_await WaitEndOfFrame{};
        ScreenCapture::captureRGB(width, height);
    }
};

TEST_F(NullRenderTest, ARoutineAtTheEndOfTheFrameCanCapture) {
    auto* grabber = e.createGameObject("Grabber")->addComponent<EndOfFrameGrabber>();
    // Starting the routine only brings it to its first wait; the size is filled in during the step
    // that follows.
    grabber->startRoutine(grabber->grab());
    e.step(0.02f);
    EXPECT_EQ(grabber->width, 320);
    EXPECT_EQ(grabber->height, 200);
}

TEST(RenderFallbackTest, OffscreenWithoutGLFallsBackToNullWithOneLogLine) {
    // A missing GL library stands for a machine without GL: EGL's, through which SDL's offscreen
    // driver draws, or on Windows the OpenGL DLL itself.
#if defined(_WIN32)
    const char* variable = "SDL_OPENGL_LIBRARY";
    const char* missing = "gd-no-such-gl.dll";
#else
    const char* variable = "SDL_VIDEO_EGL_DRIVER";
    const char* missing = "libgd-no-such-egl.so";
#endif
    // Set before the render system is created, because SDL looks the library up while it sets up
    // OpenGL.
    gdtest::setEnv(variable, missing);
    LogCapture log;
    auto rs = createRenderSystem(RenderMode::Offscreen, 64, 48);
    // Done right after creation and before the checks, so the missing library does not affect
    // later tests in this process.
    gdtest::setEnv(variable, std::nullopt);
    EXPECT_EQ(rs->mode(), RenderMode::Null);
    int lines = 0;
    for (const auto& l : log.lines())
        if (l.text.find("render: offscreen OpenGL is not available") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // The fallback keeps the size that was asked for.
    EXPECT_EQ(rs->width(), 64);
}

TEST(RenderFallbackTest, WindowWithoutADisplayFallsBackToOffscreen) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is present";
    LogCapture log;
    auto rs = createRenderSystem(RenderMode::Window, 64, 48);
    // Only the window mode is ruled out: the offscreen renderer may itself fall back to the null
    // one on a machine without GL.
    EXPECT_NE(rs->mode(), RenderMode::Window);
    EXPECT_TRUE(log.containsPart("render: no window (")) << "one line says why";
    EXPECT_EQ(rs->width(), 64);
    EXPECT_EQ(rs->height(), 48);
}

TEST(RenderFallbackTest, ScreenCaptureWithoutARenderSystemIsAnError) {
    Engine e;
    LogCapture log;
    // Starts at a value other than 0, so that the check of w shows the failed capture clears it.
    int w = 7, h = 7;
    EXPECT_TRUE(ScreenCapture::captureRGB(w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(log.contains("screen capture: no render system is running"));
    EXPECT_FALSE(ScreenCapture::writePng(::testing::TempDir() + "/gd_never.png"));
}

// Writes down the application callbacks as words in the order they arrive, so a test compares the
// whole sequence and a repeated or missing call shows up.
class AppEvents final : public Component {
public:
    std::vector<std::string> seen;
    void onApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void onApplicationQuit() override { seen.push_back("quit"); }
};

SDL_Event windowEvent(const Window& w, Uint8 kind) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    // SDL window events carry the ID of the window they are about, so the made-up event has to
    // name this one.
    ev.window.windowID = SDL_GetWindowID(w.sdlWindow());
    ev.window.event = kind;
    return ev;
}

// A 64x48 offscreen window, or null with the reason where this machine has no GL.
std::unique_ptr<Window> smallOffscreenWindow(std::string& why) {
    Window::Options o;
    o.offscreen = true;
    o.width = 64;
    o.height = 48;
    try {
        return std::make_unique<Window>(o);
    } catch (const std::exception& ex) {
        // A constructor that throws becomes a null result with the reason, which lets the calling
        // test skip itself; GTEST_SKIP has to run in the test's own body to end it.
        why = ex.what();
        return nullptr;
    }
}

// Minimised or in the background counts as away as well: one pause when the player leaves by
// any of the three, one resume when all three are back.
TEST(WindowEventsTest, MinimisingAndTheBackgroundPauseUntilTheWindowIsBackInFront) {
    Engine e;
    std::string why;
    std::unique_ptr<Window> w = smallOffscreenWindow(why);
    if (!w) GTEST_SKIP() << "no offscreen window: " << why;
    auto* rec = e.createGameObject("App")->addComponent<AppEvents>();
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    // Three reasons to be away build up from here: minimised, unfocused, in the background. Only
    // the first gives a pause. Restoring and regaining focus clear two of them, and the foreground
    // event clears the last and gives the one resume.
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(w->away());
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_FOCUS_LOST));
    w->handleEvent(background);
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_RESTORED));
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(w->away()) << "still in the background";
    w->handleEvent(foreground);
    EXPECT_FALSE(w->away());
    // The background alone is enough to pause again, which adds the second "pause" to the list.
    w->handleEvent(background);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"pause", "resume", "pause"}));
}

TEST(WindowEventsTest, FocusPausesAndResumesAndClosingQuitsOnce) {
    Engine e;
    std::string why;
    std::unique_ptr<Window> w = smallOffscreenWindow(why);
    if (!w) GTEST_SKIP() << "no offscreen window: " << why;
    auto* rec = e.createGameObject("App")->addComponent<AppEvents>();
    int forwarded = 0;
    w->setEventListener([&](const SDL_Event&) { ++forwarded; });

    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_FOCUS_LOST));
    // Losing focus twice must still give one pause; the recorded sequence below would show a
    // second.
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(w->focused());
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(Application::quitRequested());
    w->handleEvent(windowEvent(*w, SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL can report both the closing of a window and a general quit, so the two arrive one after
    // the other here and must yield a single "quit".
    w->handleEvent(quit);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(w->quitSent());
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"pause", "resume", "quit"}));
    // Two focus losses, one gain, the close and the quit make 5: repeats that change nothing for
    // the application are forwarded too.
    EXPECT_EQ(forwarded, 5) << "every event reaches the listener";

    // Wired to the input module as the program does, a click reaches Input in the next frame.
    Input::reset();
    e.addSystem(std::make_unique<InputSystem>());
    // Replaces the first listener but goes on with the same counter, which therefore continues
    // from 5.
    w->setEventListener([&](const SDL_Event& ev) {
        ++forwarded;
        Input::handleSdlEvent(ev);
    });
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(w->sdlWindow());
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.x = 10;
    click.button.y = 10;
    w->handleEvent(click);
    e.step(0.02f);
    // Button 0 is the left one in Input's numbering. The press becomes visible only through the
    // step, in which the input system runs.
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // Drops the button that is still held, as no release event was sent.
    Input::reset();

    // Events pushed into SDL's queue come through the pump as well.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    w->pumpEvents();
    // The 5 from before, the click and the user event taken from the queue.
    EXPECT_EQ(forwarded, 7);
}

} // namespace
