// The engine context: systems found through their typed slots, the factory's frame order for every
// subset of the systems and its audio devices, and two engines in one process keeping their input,
// screen size, lighting and published instances apart, objects made in either included.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Systems.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Publishes itself the way the game's singletons do.
class Published : public Component {
public:
    static inline ContextRef<Published> instance;
    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance.get() == this) instance.reset();
    }
};

// What the facades read while its engine runs a frame.
class Probe : public Component {
public:
    struct Seen {
        int width = 0, height = 0;
        bool spaceDown = false;
        Color ambient;
        Published* published = nullptr;
        PhysicsWorld* world = nullptr;
    } seen;
    void update() override {
        seen = {Screen::width(),
                Screen::height(),
                Input::getKeyDown(KeyCode::Space),
                RenderSettings::ambientLight(),
                Published::instance.get(),
                PhysicsWorld::find()};
    }
};

SystemOptions sized(int w, int h) {
    SystemOptions o;
    o.width = w;
    o.height = h;
    return o;
}

// What the factory returned is what the engine's slots and the services' lookups find.
void expectEachFoundByItsType(const Engine& e, const Systems& s) {
    EXPECT_EQ(e.system<HostSystem>(), s.host);
    EXPECT_EQ(e.system<RenderSystem>(), s.render);
    EXPECT_EQ(e.system<InputSystem>(), s.input);
    EXPECT_EQ(e.system<UISystem>(), s.ui);
    EXPECT_EQ(e.system<PhysicsWorld>(), s.physics);
    EXPECT_EQ(e.system<AudioSystem>(), s.audio);
    EXPECT_EQ(PhysicsWorld::find(), s.physics);
    EXPECT_EQ(AudioSystem::current(), s.audio);
}

TEST(Context, TheFactoryAddsEverySystemInFrameOrderAndEachIsFoundByItsType) {
    Engine e;
    const Systems s = addSystems(e, sized(320, 200));
    ASSERT_TRUE(s.host && s.render && s.input && s.ui && s.physics && s.audio);
    expectEachFoundByItsType(e, s);
    EXPECT_EQ(&PhysicsWorld::install(e), s.physics) << "install finds the world the factory added";
    EXPECT_EQ(s.render->mode(), RenderMode::Null);
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 200);

    // The frame profile (while someone looks) lists the systems in the order their hooks ran.
    e.setProfiling(true);
    e.step(0.02f);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < 6; ++i) order.push_back(e.lastFrameProfile().entries.at(i).name);
    EXPECT_EQ(order, (std::vector<std::string>{"HostSystem", "RenderSystem", "InputSystem", "UISystem", "PhysicsWorld",
                                               "AudioSystem"}));

    // A removed system leaves its slot.
    e.removeSystem(s.physics);
    EXPECT_EQ(e.system<PhysicsWorld>(), nullptr);
    EXPECT_EQ(PhysicsWorld::find(), nullptr);
}

// A new run in the same window: the render and audio systems move to the new engine, which
// publishes the frame size at once; the rest are new, so no input held or body made in the old
// run is in the new one, and the old engine goes without taking the moved systems with it.
TEST(Context, CarriedSystemsKeepTheWindowAndTheDeviceAndStartTheRestAnew) {
    auto old = std::make_unique<Engine>();
    const Systems before = addSystems(*old, sized(320, 200));
    Input::injectPointer(PointerPhase::Down, {10, 10});
    old->step(0.02f);
    ASSERT_TRUE(Input::getMouseButton(0));
    PhysicsWorld::find()->setGravity({0, -1, 0});

    Engine next;
    const Systems after = carrySystems(*old, next);
    EXPECT_EQ(after.render, before.render);
    EXPECT_EQ(after.audio, before.audio);
    EXPECT_NE(after.input, nullptr);
    EXPECT_NE(after.physics, before.physics);
    expectEachFoundByItsType(next, after);
    EXPECT_EQ(old->system<RenderSystem>(), nullptr);
    EXPECT_EQ(old->system<AudioSystem>(), nullptr);
    EXPECT_EQ(Screen::width(), 320) << "the size is the new engine's before its first frame";
    old.reset();
    next.step(0.02f);
    EXPECT_FALSE(Input::getMouseButton(0)) << "the held pointer stayed with the old run";
    EXPECT_EQ(after.render->width(), 320);
    EXPECT_EQ(after.physics->gravity(), Vector3(0, -9.81f, 0)) << "a new world";
}

SystemSet only(std::initializer_list<bool SystemSet::*> flags) {
    SystemSet set = SystemSet::none();
    for (bool SystemSet::*flag : flags) set.*flag = true;
    return set;
}

// The systems of a subset, by name, in the frame order.
std::vector<std::string> namesOf(const SystemSet& set) {
    const std::pair<bool, const char*> order[] = {{set.host, "HostSystem"},      {set.render, "RenderSystem"},
                                                  {set.input, "InputSystem"},    {set.ui, "UISystem"},
                                                  {set.physics, "PhysicsWorld"}, {set.audio, "AudioSystem"}};
    std::vector<std::string> names;
    for (const auto& [added, name] : order)
        if (added) names.emplace_back(name);
    return names;
}

// Each subset keeps the frame order, and what it leaves out is absent: from what the factory
// returns, from the engine's slots and from the lookups that read them.
TEST(Context, TheFactoryAddsOnlyTheSystemsAskedForInFrameOrder) {
    using S = SystemSet;
    SystemSet allButHost, allButAudio;
    allButHost.host = false;
    allButAudio.audio = false;
    const std::pair<const char*, SystemSet> subsets[] = {
        {"none", S::none()},
        {"host alone", only({&S::host})},
        {"render alone", only({&S::render})},
        {"physics alone", only({&S::physics})},
        {"audio alone", only({&S::audio})},
        {"render and physics", only({&S::render, &S::physics})},
        {"input and ui without render", only({&S::input, &S::ui})},
        {"render, input and ui", only({&S::render, &S::input, &S::ui})},
        {"host and audio around a gap", only({&S::host, &S::audio})},
        {"all but host", allButHost},
        {"all but audio", allButAudio},
        {"all", S{}},
    };
    for (const auto& [name, set] : subsets) {
        SCOPED_TRACE(name);
        Engine e;
        SystemOptions options = sized(320, 200);
        options.systems = set;
        const Systems s = addSystems(e, options);
        EXPECT_EQ(s.host != nullptr, set.host);
        EXPECT_EQ(s.render != nullptr, set.render);
        EXPECT_EQ(s.input != nullptr, set.input);
        EXPECT_EQ(s.ui != nullptr, set.ui);
        EXPECT_EQ(s.physics != nullptr, set.physics);
        EXPECT_EQ(s.audio != nullptr, set.audio);
        expectEachFoundByItsType(e, s);
        // The screen is the size asked for, published by the render system or set without one.
        EXPECT_EQ(Screen::width(), 320);
        EXPECT_EQ(Screen::height(), 200);

        e.setProfiling(true);
        e.step(0.02f);
        const auto& entries = e.lastFrameProfile().entries;
        const std::vector<std::string> expected = namesOf(set);
        ASSERT_EQ(entries.size(), expected.size() + FrameProfile::kStages);
        std::vector<std::string> order;
        for (std::size_t i = 0; i < expected.size(); ++i) order.push_back(entries[i].name);
        EXPECT_EQ(order, expected);
    }
}

// The audio system the factory opens: the tracked stand-in by default, or a loopback device of the
// format asked for, which mixes on demand.
TEST(Context, TheFactoryOpensTheTrackedStandInOrALoopbackDevice) {
    {
        Engine e;
        EXPECT_EQ(addSystems(e, {.systems = only({&SystemSet::audio})}).audio->backend(), AudioBackend::Tracked);
    }
    Engine e;
    const Systems s = addSystems(e, {.systems = only({&SystemSet::audio}), .loopback = LoopbackFormat{22050, 1}});
    ASSERT_NE(s.audio, nullptr);
    EXPECT_EQ(s.audio->backend(), AudioBackend::Loopback);
    EXPECT_EQ(s.audio->sampleRate(), 22050);
    EXPECT_EQ(s.audio->channels(), 1);
    std::vector<float> out(64, 1.0f);
    s.audio->renderSamples(out.data(), 64);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f)) << "nothing plays: silence";
}

TEST(Context, TwoEnginesInOneProcessKeepTheirStateApart) {
    auto a = std::make_unique<Engine>();
    addSystems(*a, sized(320, 200));
    Probe* probeA = a->createGameObject("ProbeA")->addComponent<Probe>();
    const Color defaultAmbient = RenderSettings::ambientLight();

    // The second engine is current from here; everything set now is its own.
    auto b = std::make_unique<Engine>();
    const Systems sb = addSystems(*b, sized(640, 480));
    Probe* probeB = b->createGameObject("ProbeB")->addComponent<Probe>();
    Published* published = b->createGameObject("Published")->addComponent<Published>();
    Input::injectKey(KeyCode::Space, true);
    RenderSettings::setAmbientLight({1, 0, 0, 1});
    ASSERT_EQ(Published::instance.get(), published);

    a->step(0.02f);
    b->step(0.02f);
    EXPECT_EQ(probeA->seen.width, 320);
    EXPECT_EQ(probeA->seen.height, 200);
    EXPECT_FALSE(probeA->seen.spaceDown);
    EXPECT_EQ(probeA->seen.ambient, defaultAmbient);
    EXPECT_EQ(probeA->seen.published, nullptr);
    EXPECT_EQ(probeA->seen.world, a->system<PhysicsWorld>());

    EXPECT_EQ(probeB->seen.width, 640);
    EXPECT_EQ(probeB->seen.height, 480);
    EXPECT_TRUE(probeB->seen.spaceDown);
    EXPECT_EQ(probeB->seen.ambient, (Color{1, 0, 0, 1}));
    EXPECT_EQ(probeB->seen.published, published);
    EXPECT_EQ(probeB->seen.world, sb.physics);

    // With the second engine gone the first is current again, as it was.
    b.reset();
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_FALSE(Published::instance);
    EXPECT_EQ(RenderSettings::ambientLight(), defaultAmbient);
    a->step(0.02f);
    EXPECT_FALSE(probeA->seen.spaceDown);
}

TEST(Context, ObjectsMadeInAnEngineThatIsNotCurrentArePublishedAndRunThere) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>(); // current from here
    // Made in the first engine while the second is current: its scene, its context, its frames.
    GameObject* inA = a->createGameObject("Published");
    Published* published = inA->addComponent<Published>();
    Probe* probeA = a->createGameObject("ProbeA")->addComponent<Probe>();
    Probe* probeB = b->createGameObject("ProbeB")->addComponent<Probe>();
    EXPECT_EQ(&inA->engine(), a.get());
    EXPECT_EQ(&a->activeScene().engine(), a.get());
    EXPECT_FALSE(Published::instance) << "the current engine has published nothing";
    a->step(0.02f);
    b->step(0.02f);
    EXPECT_EQ(probeA->seen.published, published);
    EXPECT_EQ(probeB->seen.published, nullptr);

    // Its routines run and its objects are destroyed in the first engine's frames.
    int resumed = 0;
    published->startRoutine([](int& count) -> Routine {
        co_await WaitFrame{};
        ++count;
    }(resumed));
    GameObject* doomed = a->createGameObject("Doomed");
    destroy(doomed);
    b->step(0.02f);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(a->activeScene().rootObjects().size(), 3u);
    a->step(0.02f);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(a->activeScene().rootObjects().size(), 2u);

    inA->dontDestroyOnLoad();
    EXPECT_EQ(&inA->scene(), &a->persistentScene());
    b.reset();
    EXPECT_EQ(Published::instance.get(), published) << "the first engine, current again, has it";
}

TEST(Context, AnEngineDestroyedOutOfOrderLeavesTheOthersCurrentInTurn) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    auto c = std::make_unique<Engine>();
    Screen::setSize(30, 30); // c's
    b.reset();
    EXPECT_EQ(&Engine::current(), c.get());
    c.reset();
    EXPECT_EQ(&Engine::current(), a.get()) << "c falls back past the destroyed b";
    EXPECT_EQ(Screen::width(), 1280);
    a.reset();
    EXPECT_FALSE(Engine::hasCurrent());
}

TEST(Context, WithoutAnEngineTheRootContextServesAndAnEngineStartsFresh) {
    ASSERT_FALSE(Engine::hasCurrent());
    Screen::setSize(100, 50);
    EXPECT_EQ(&Context::current(), &Context::root());
    {
        Engine e;
        EXPECT_EQ(&Context::current(), &e.context());
        EXPECT_EQ(Screen::width(), 1280) << "the root's size is not the engine's";
        Screen::setSize(200, 100);
    }
    EXPECT_EQ(Screen::width(), 100) << "the engine's size went with it";
    EXPECT_EQ(Screen::height(), 50);
    Screen::setSize(1280, 720);
}

TEST(Context, EachEngineDrawsFromItsOwnGeneratorStartingWhereItsMakerStood) {
    Random::seed(42); // the process's, before any engine
    auto a = std::make_unique<Engine>();
    const int first = Random::range(0, 1 << 30);
    Random::seed(42); // a's
    auto b = std::make_unique<Engine>();
    EXPECT_EQ(Random::range(0, 1 << 30), first) << "b starts where a stood";
    b.reset();
    EXPECT_EQ(Random::range(0, 1 << 30), first) << "b's draw did not advance a's generator";
    a.reset();
    Random::seed(42);
    EXPECT_EQ(Random::range(0, 1 << 30), first) << "the process's generator is its own again";
}

// Values are made on first use, found afterwards, and destroyed newest first with their context.
TEST(Context, SlotsAreMadeOnFirstUseAndDestroyedNewestFirst) {
    static std::vector<std::string> destroyed;
    struct First {
        ~First() { destroyed.push_back("first"); }
    };
    struct Second {
        int value = 7;
        ~Second() { destroyed.push_back("second"); }
    };
    destroyed.clear();
    {
        Context c;
        EXPECT_EQ(c.find<Second>(), nullptr);
        c.get<First>();
        EXPECT_EQ(c.get<Second>().value, 7);
        c.get<Second>().value = 9;
        ASSERT_NE(c.find<Second>(), nullptr);
        EXPECT_EQ(c.find<Second>()->value, 9);
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"second", "first"}));
}

} // namespace
