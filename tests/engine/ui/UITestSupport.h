// Helpers shared by the UI tests: the test context with input and the UI pass at a known size,
// textures put in the asset cache, pointer clicks through the input layer, and a handler
// component that records the clicks bound to it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRaster.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITypes.h"
#include "tests/support/TestContext.h"

namespace uitest {

// Stands for a GUI item component on a pressed element.
class Item : public engine::Component {};

// Records the handlers that clicks call, as "Method" or "Method <item object name|null>".
class Clicks : public engine::Component {
public:
    static void describe(engine::Describe<Clicks>& d) {
        d.method("Ping", &Clicks::Ping).method("Picked", &Clicks::Picked).method("Say", &Clicks::Say);
    }
    void Ping() { calls.push_back("Ping"); }
    void Picked(Item* item) { calls.push_back(std::string("Picked ") + (item ? item->gameObject().name() : "null")); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    static inline std::vector<std::string> calls;
};

using gdtest::putTexture;

class UIFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    UIFixture() { Clicks::calls.clear(); }

    void frame() { ctx.step(); }
    void press(engine::Vector2 p) {
        engine::Input::injectPointer(engine::PointerPhase::Down, p);
        frame();
    }
    void move(engine::Vector2 p) {
        engine::Input::injectPointer(engine::PointerPhase::Move, p);
        frame();
    }
    void release(engine::Vector2 p) {
        engine::Input::injectPointer(engine::PointerPhase::Up, p);
        frame();
    }
    void click(engine::Vector2 p) {
        press(p);
        release(p);
    }

    // An object with an Image of the given centre and size (screen fractions).
    engine::GameObject* image(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
        engine::GameObject* g = e.createGameObject(name);
        if (parent) g->transform().setParent(parent, false);
        g->transform().setPosition({centre.x, centre.y, 0});
        g->transform().setLocalScale({size.x, size.y, 1});
        g->addComponent<engine::Image>();
        return g;
    }

    gdtest::TestContext ctx{{.width = kWidth, .height = kHeight, .input = true, .ui = true, .registerTypes = [] {
                                 engine::registerRenderTypes();
                                 engine::registerUITypes();
                                 engine::Registry::add<Clicks>("Clicks");
                                 engine::Registry::add<Item>("TestItem");
                             }}};
    engine::Engine& e = ctx.engine();
    engine::UISystem* uiSystem = ctx.ui();
};

} // namespace uitest
