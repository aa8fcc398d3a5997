// The developer overlay in a visible window (needs a display; CTest runs it under xvfb-run):
// F1 opens and closes it, it takes input only while open and only over its panels, and what
// it draws from (registry fields, physics lines) reflects the live scene.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/overlay/DevOverlay.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

struct Tunable : Component {
    static void describe(Describe<Tunable>& d) {
        d.field("_speed", &Tunable::_speed).field("_label", &Tunable::_label);
    }
    float _speed = 1.5f;
    std::string _label = "bird";
};

class DevOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        registerRenderTypes();
        registerPhysicsTypes();
        RenderOptions o;
        o.vsync = false;
        auto made = createRenderSystem(RenderMode::Window, 1000, 800, o);
        if (made->mode() != RenderMode::Window) GTEST_SKIP() << "no window could be opened";
        window = made->window();
        e.addSystem(std::move(made));
        PhysicsWorld::install(e);
        auto ov = std::make_unique<DevOverlay>(*window);
        overlay = ov.get();
        e.addSystem(std::move(ov));
    }

    SDL_Event key(SDL_Scancode code, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.scancode = code;
        ev.key.windowID = SDL_GetWindowID(window->sdlWindow());
        return ev;
    }
    SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.windowID = ev.motion.windowID = SDL_GetWindowID(window->sdlWindow());
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = x;
            ev.motion.y = y;
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = x;
            ev.button.y = y;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
        }
        return ev;
    }

    // Moves the real pointer (Dear ImGui's SDL backend reads it while the window has focus) and
    // tells the overlay.
    void pointTo(int x, int y) {
        SDL_RaiseWindow(window->sdlWindow());
        SDL_WarpMouseInWindow(window->sdlWindow(), x, y);
        overlay->handleEvent(mouse(SDL_MOUSEMOTION, x, y));
    }

    Engine e;
    Window* window = nullptr;
    DevOverlay* overlay = nullptr;
};

TEST_F(DevOverlayTest, F1OpensItAndOnlyThenDoesItTakeInputOverItsPanels) {
    const SDL_Event overPanel = mouse(SDL_MOUSEBUTTONDOWN, 60, 60); // the frame panel, top left
    EXPECT_FALSE(overlay->handleEvent(overPanel)) << "closed, it takes nothing";
    EXPECT_FALSE(overlay->handleEvent(key(SDL_SCANCODE_SPACE, true)));

    EXPECT_TRUE(overlay->handleEvent(key(SDL_SCANCODE_F1, true)));
    EXPECT_TRUE(overlay->handleEvent(key(SDL_SCANCODE_F1, false)));
    ASSERT_TRUE(overlay->isOpen());
    // Dear ImGui decides what it wants after it has seen the pointer for a frame.
    pointTo(60, 60);
    e.step(0.02f);
    e.step(0.02f);
    EXPECT_TRUE(overlay->handleEvent(overPanel));
    EXPECT_TRUE(overlay->handleEvent(mouse(SDL_MOUSEBUTTONUP, 60, 60)));

    pointTo(480, 500); // between the panels
    e.step(0.02f);
    e.step(0.02f);
    EXPECT_FALSE(overlay->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 480, 500))) << "the game gets presses off the panels";
    EXPECT_FALSE(overlay->handleEvent(mouse(SDL_MOUSEBUTTONUP, 480, 500)));

    EXPECT_TRUE(overlay->handleEvent(key(SDL_SCANCODE_F1, true)));
    EXPECT_FALSE(overlay->isOpen());
    EXPECT_FALSE(overlay->handleEvent(overPanel));
}

TEST_F(DevOverlayTest, ItDrawsFromTheLiveProfileRegistryAndPhysics) {
    Registry::add<Tunable>("Tunable");
    GameObject* obj = e.createGameObject("Tuned");
    auto* t = obj->addComponent<Tunable>();
    // The scene tree edits a field through the registry's address of the live member.
    const TypeInfo* info = t->typeInfo();
    ASSERT_NE(info, nullptr);
    const FieldInfo* speed = info->findField("_speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->type, std::type_index(typeid(float)));
    *static_cast<float*>(speed->address(*t)) = 4.0f;
    EXPECT_EQ(t->_speed, 4.0f);
    EXPECT_EQ(*static_cast<std::string*>(info->findField("_label")->address(*t)), "bird");

    // A ball resting on a box: the box's wireframe and, once they touch, a contact point.
    GameObject* ground = e.createGameObject("Ground");
    ground->addComponent<BoxCollider>()->setSize({10, 1, 10});
    GameObject* ball = e.createGameObject("Ball");
    ball->transform().setPosition({0, 1.2f, 0});
    ball->addComponent<SphereCollider>()->setRadius(0.5f);
    ball->addComponent<Rigidbody>();
    overlay->setOpen(true);
    for (int i = 0; i < 40; ++i) e.step(0.02f);
    std::vector<PhysicsWorld::DebugLine> lines;
    PhysicsWorld::find()->debugLines(lines);
    EXPECT_GT(std::count_if(lines.begin(), lines.end(), [](auto& l) { return !l.contact; }), 12) << "box edges";
    EXPECT_GT(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.contact; }), 0) << "the ball touches";

    // The frame profile names each system and the component stages.
    const FrameProfile& p = e.lastFrameProfile();
    auto has = [&](const std::string& n) {
        return std::any_of(p.entries.begin(), p.entries.end(),
                           [&](const FrameProfile::Entry& x) { return x.name == n; });
    };
    EXPECT_TRUE(has("overlay"));
    EXPECT_TRUE(has("PhysicsWorld"));
    EXPECT_TRUE(has("update"));
    EXPECT_GT(p.totalMs, 0.0f);
}

} // namespace
