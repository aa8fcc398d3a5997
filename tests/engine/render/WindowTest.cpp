// A visible window (needs a display; CTest runs these once more under xvfb-run): drawable size,
// a drawn frame read back at that size (while it is made, when frames go straight to the window;
// after it is shown, when asked to keep it), resting, F11 fullscreen, and the program's screen
// size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "RenderBuilders.h"
#include "engine/core/Routine.h"
#include "engine/render/Window.h"

using namespace engine;
using rendertest::near;
using rendertest::str;

namespace {

class WindowTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        RenderOptions o;
        o.vsync = false;
        o.keepLastFrame = keepLastFrame;
        auto made = createRenderSystem(RenderMode::Window, 400, 300, o);
        if (made->mode() != RenderMode::Window) GTEST_SKIP() << "no window could be opened";
        rs = made.get();
        e.addSystem(std::move(made));
    }
    RenderSystem* rs = nullptr;
    bool keepLastFrame = false;
    void drawsIntoTheDrawable();
};

// Asked to keep frames readable after they are shown (a screenshot at exit).
class KeptFramesWindowTest : public WindowTest {
protected:
    KeptFramesWindowTest() { keepLastFrame = true; }
};

// Reads the frame being made, at the end of the frame.
class Grabber final : public Component {
public:
    RenderSystem* rs = nullptr;
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    void update() override { startRoutine(grab()); }
    Routine grab() {
        co_await WaitEndOfFrame{};
        rgb = rs->captureRGB(w, h);
    }
};

void WindowTest::drawsIntoTheDrawable() {
    Window* w = rs->window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->offscreen());
    EXPECT_GE(w->drawableWidth(), w->width());
    EXPECT_EQ(Screen::width(), w->drawableWidth());
    EXPECT_EQ(Screen::height(), w->drawableHeight());
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 1, 1};
    addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 0, 1}, unlit());
    auto* grabber = e.createGameObject("Grabber")->addComponent<Grabber>();
    grabber->rs = rs;
    e.step(0.02f);
    e.step(0.02f);
    int pw = grabber->w, ph = grabber->h;
    std::vector<std::uint8_t> rgb = grabber->rgb;
    if (keepLastFrame) rgb = rs->captureRGB(pw, ph); // the last frame, after it was shown
    EXPECT_EQ(pw, w->drawableWidth());
    EXPECT_EQ(ph, w->drawableHeight());
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(pw) * ph * 3);
    Vector3 s = cam->worldToScreenPoint({0, 0, 0});
    auto centre = rendertest::pixelAt(rgb, pw, ph, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_TRUE(near(centre, {255, 255, 0})) << str(centre);
    EXPECT_TRUE(near(rendertest::pixelAt(rgb, pw, ph, 2, 2), {0, 0, 255}));
}

TEST_F(WindowTest, DrawsIntoTheDrawableAndPublishesItsSize) { drawsIntoTheDrawable(); }
TEST_F(KeptFramesWindowTest, DrawsIntoTheDrawableAndPublishesItsSize) { drawsIntoTheDrawable(); }

// A settled window is not drawn again, until it is uncovered: what it showed may be gone.
TEST_F(WindowTest, ASettledWindowRestsAndIsDrawnAgainWhenUncovered) {
    Window* w = rs->window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(rs->resting());
    addCamera({0, 0, -10}, {0, 0, 0});
    addShape("Box", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 0, 1}, unlit());
    for (int i = 0; i < 4; ++i) e.step(0.02f);
    const long long drawn = rs->framesPresented();
    e.step(0.02f);
    EXPECT_TRUE(rs->lastFrameRested());
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(w->sdlWindow());
    w->handleEvent(exposed);
    e.step(0.02f);
    EXPECT_EQ(rs->framesPresented(), drawn + 1);
    e.step(0.02f);
    EXPECT_TRUE(rs->lastFrameRested());
}

TEST_F(WindowTest, F11TogglesFullscreen) {
    Window* w = rs->window();
    ASSERT_NE(w, nullptr);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    key.key.windowID = SDL_GetWindowID(w->sdlWindow());
    bool before = w->fullscreen();
    w->handleEvent(key);
    EXPECT_NE(w->fullscreen(), before);
    // Marks the event as the system's auto-repeat of a held key. Once repeat is 0 again it counts
    // as a new press and switches back.
    key.key.repeat = 1;
    w->handleEvent(key);
    EXPECT_NE(w->fullscreen(), before) << "a held key does not toggle again";
    key.key.repeat = 0;
    w->handleEvent(key);
    EXPECT_EQ(w->fullscreen(), before);
}

} // namespace
