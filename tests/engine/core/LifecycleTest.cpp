// Frame order, start timing, activation, destroy and Ref behaviour of the engine core.
#include "Recorder.h"

#include <atomic>
#include <future>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;
using namespace enginetest;

namespace {

// A component that records, from its update, whatever it is asked to.
class Probe : public Component {
public:
    std::function<void()> onUpdate;
    void update() override {
        // A std::function called while empty throws, and addComponent returns the Probe before a
        // test can set onUpdate, so an unset one has to be skipped.
        if (onUpdate) onUpdate();
    }
};

// Runs a function when it is destroyed.
class OnDestroyCall : public Component {
public:
    std::function<void()> fn;
    void onDestroy() override {
        if (fn) fn();
    }
};

// Logs every system hook into the fixture's event list.
class SystemRecorder : public EngineSystem {
public:
    // Only a reference is kept, so the event list must outlive the recorder. The tests make
    // recorders as locals and take them off the engine before they go out of scope.
    explicit SystemRecorder(Events& e) : events_(e) {}
    void beginFrame() override { events_.push_back("sys:beginFrame"); }
    void fixedStep(float) override { events_.push_back("sys:fixedStep"); }
    void renderScene() override { events_.push_back("sys:renderScene"); }
    void endGUI() override { events_.push_back("sys:endGUI"); }
    void present() override { events_.push_back("sys:present"); }

private:
    Events& events_;
};

// Makes an object with a Probe in the active scene when it is destroyed.
class Spawner : public Component {
public:
    std::function<void()> onUpdate;
    void onDestroy() override {
        // This runs while the object's scene is being torn down, so the new object appears in the
        // middle of a scene change. The function is copied to its Probe, which therefore doesn't
        // depend on this component staying alive.
        GameObject* orphan = Engine::current().createGameObject("Orphan");
        orphan->addComponent<Probe>()->onUpdate = onUpdate;
    }
};

// Registered types that reach their per-frame hooks in different ways: their own, a base's,
// none; and an unregistered type over a registered one.
class Ticker : public Component {
public:
    // The hooks use this pointer without a null check, so it must be set before the first step.
    Events* log = nullptr;
    void update() override { log->push_back(gameObject().name() + ":update"); }
};
class InheritedTicker final : public Ticker {};
class Quiet : public Component {
public:
    Events* log = nullptr;
};
class LoudQuiet final : public Quiet {
public:
    void lateUpdate() override { log->push_back(gameObject().name() + ":lateUpdate"); }
    void onGUI() override { log->push_back(gameObject().name() + ":onGUI"); }
};

} // namespace

// Each component is visited for the hooks its type has, its own or inherited, in creation order.
TEST_F(EngineTest, HooksReachEveryTypeThatHasThemWhereverTheyAreDeclared) {
    Registry::add<Ticker>("Ticker");
    Registry::add<InheritedTicker>("InheritedTicker");
    Registry::add<Quiet>("Quiet");
    // The type travels as a std::type_identity value, so one generic lambda can add different
    // component classes. It sets the log right after creation, before a step can run a hook.
    auto add = [&](const char* name, auto tag) {
        using T = typename decltype(tag)::type;
        T* c = eng.createGameObject(name)->addComponent<T>();
        c->log = &events;
        return c;
    };
    add("own", std::type_identity<Ticker>{});
    add("quiet", std::type_identity<Quiet>{});
    add("inherited", std::type_identity<InheritedTicker>{});
    add("unregistered", std::type_identity<LoudQuiet>{});
    // The first step also runs the pending starts. Its events are dropped, so the list below holds
    // exactly one ordinary frame.
    eng.step(0.02f);
    events.clear();
    eng.step(0.02f);
    // Stages run across all objects: both updates come before the lateUpdate of an object made
    // later. "quiet" is absent because its type has no hook that logs.
    EXPECT_EQ(events, (Events{"own:update", "inherited:update", "unregistered:lateUpdate", "unregistered:onGUI"}));
}

// Objects leave their scene one at a time in any order (destroyed, moved to the persistent
// scene); lookups still see the rest in creation order across both scenes.
TEST_F(EngineTest, ObjectsLeaveTheirSceneInAnyOrderAndTheRestKeepTheirOrder) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) {
        made.push_back(eng.createGameObject("n" + std::to_string(i)));
        made.back()->setTag("T");
    }
    auto names = [] {
        std::vector<std::string> out;
        for (GameObject* g : GameObject::findGameObjectsWithTag("T")) out.push_back(g->name());
        return out;
    };
    // Destroying 4 before 1 leaves n0, n2, n3 and n5. Next n2 moves to the persistent scene and n0
    // goes, leaving n2, n3, n5. n2 still comes first although it now lives in another scene.
    eng.destroy(made[4]);
    eng.destroy(made[1]);
    eng.step(0.02f);
    made[2]->dontDestroyOnLoad();
    eng.destroy(made[0]);
    eng.step(0.02f);
    EXPECT_EQ(names(), (std::vector<std::string>{"n2", "n3", "n5"}));
    eng.createGameObject("n6")->setTag("T");
    eng.destroy(made[3]);
    eng.step(0.02f);
    EXPECT_EQ(names(), (std::vector<std::string>{"n2", "n5", "n6"}));
    // n5 and n6 are the roots here. n2 passes the tag lookup above but belongs to the persistent
    // scene, so it isn't counted.
    EXPECT_EQ(eng.activeScene().rootObjects().size(), 2u);
}

TEST_F(EngineTest, FrameRunsEveryStageInOrder) {
    SystemRecorder sys(events);
    eng.addSystem(&sys);
    Recorder* a = make("a");
    // A zero delay doesn't call Ping at once: the call waits for the next step and lands after
    // update.
    a->invoke("Ping", 0.0f);
    // The recorder is passed as a parameter because a coroutine copies its parameters into its own
    // frame. A capture would live in the temporary lambda, which is gone by the time the routine
    // resumes.
    a->startRoutine([](Recorder* r) -> Routine {
        co_await WaitFrame{};
        r->rec("routine");
        co_await WaitEndOfFrame{};
        r->rec("endOfFrame");
    }(a));
    // The component is destroyed before the frame even begins, yet it gets every hook of that
    // frame. Its onDisable and onDestroy come only after present.
    Engine::current().destroy(a->gameObject().getComponent<Recorder>());
    // Drops the awake and onEnable that were recorded while the component was being added.
    events.clear();
    eng.step(0.02f);
    // A frame of 0.02 s holds exactly one fixed step, which falls between start and update.
    // WaitFrame resumes after the invoked call, WaitEndOfFrame between endGUI and present.
    Events expected = {"sys:beginFrame", "a:start",      "sys:fixedStep",   "a:update",   "a:Ping",
                       "a:routine",      "a:lateUpdate", "sys:renderScene", "a:onGUI",    "sys:endGUI",
                       "a:endOfFrame",   "sys:present",  "a:onDisable",     "a:onDestroy"};
    EXPECT_EQ(events, expected);
    // The engine belongs to the fixture and outlives this local, so it must not keep the pointer.
    eng.removeSystem(&sys);
}

TEST_F(EngineTest, StartNeverRunsInsideTheCreatingCallAndAlwaysBeforeFirstUpdate) {
    GameObject* host = eng.createGameObject("host");
    auto* p = host->addComponent<Probe>();
    Recorder* spawned = nullptr;
    p->onUpdate = [&] {
        // Without this guard the second step would spawn another child and overwrite the pointer.
        if (spawned) return;
        GameObject* g = eng.createGameObject("child");
        // The constructor copies the label and awake runs inside addComponent, so the label has to
        // be set first.
        Recorder::nextLabel = "child";
        spawned = g->addComponent<Recorder>();
        events.push_back("after addComponent");
    };
    ctx.step(1);
    // A component born during the update stage gets no start, lateUpdate or onGUI in that same
    // frame. Only the hooks that addComponent itself runs are there, ahead of the line written
    // after it.
    EXPECT_EQ(events, (Events{"child:awake", "child:onEnable", "after addComponent"}));
    ctx.step(1);
    // The next step runs start and then the full set of hooks. The line "after addComponent" has
    // no "child:" prefix, so it is filtered out.
    EXPECT_EQ(of("child"), (Events{"awake", "onEnable", "start", "update", "lateUpdate", "onGUI"}));
}

TEST_F(EngineTest, DisabledComponentStartsWhenFirstEnabled) {
    Recorder* r = make("r");
    // Disabling before the first step leaves start pending, and three frames then add no event.
    r->setEnabled(false);
    ctx.step(3);
    EXPECT_EQ(of("r"), (Events{"awake", "onEnable", "onDisable"}));
    r->setEnabled(true);
    ctx.step(1);
    // Enabling repeats onEnable but not awake, and the pending start runs in the next step, before
    // update.
    EXPECT_EQ(of("r"),
              (Events{"awake", "onEnable", "onDisable", "onEnable", "start", "update", "lateUpdate", "onGUI"}));
}

TEST_F(EngineTest, InactiveObjectsGetNoHooksUntilActivated) {
    GameObject* parent = eng.createGameObject("parent");
    parent->setActive(false);
    GameObject* child = eng.createGameObject("c");
    // The child joins the inactive parent before it gets its component. Added to an active object,
    // the Recorder would awake at once and the list would not stay empty.
    child->transform().setParent(&parent->transform());
    Recorder::nextLabel = "c";
    child->addComponent<Recorder>();
    ctx.step(2);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    // Activation runs awake and onEnable inside setActive, with no step between. Only start waits
    // for the next frame, so it is the third event, at index 2.
    EXPECT_EQ(of("c"), (Events{"awake", "onEnable"}));
    ctx.step(1);
    EXPECT_EQ(of("c").at(2), "start");
    parent->setActive(false);
    EXPECT_EQ(of("c").back(), "onDisable");
}

TEST_F(EngineTest, DestroyedObjectIsStillFoundForTheRestOfTheFrame) {
    GameObject* victim = eng.createGameObject("Victim");
    Ref<GameObject> ref(victim);
    GameObject* host = eng.createGameObject("host");
    auto* p = host->addComponent<Probe>();
    bool foundAfterDestroy = false, refTrueAfterDestroy = false;
    p->onUpdate = [&] {
        // The ref is the guard against touching the raw pointer in a frame after the victim has
        // gone.
        if (!ref) return;
        destroy(victim);
        foundAfterDestroy = GameObject::find("Victim") == victim;
        refTrueAfterDestroy = static_cast<bool>(ref);
    };
    ctx.step(1);
    EXPECT_TRUE(foundAfterDestroy);
    EXPECT_TRUE(refTrueAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::find("Victim"), nullptr);
}

TEST_F(EngineTest, RefsNullWithTheirTargetAndItsChildren) {
    GameObject* parent = nullptr;
    Recorder* pr = make("p", &parent);
    GameObject* child = eng.createGameObject("child");
    child->transform().setParent(&parent->transform());
    Recorder::nextLabel = "k";
    Ref<Recorder> childComp(child->addComponent<Recorder>());
    Ref<Recorder> parentComp(pr);
    Ref<GameObject> childRef(child);
    destroy(parent);
    // destroy only queues the object, so refs hold until the step ends. Only the parent was
    // queued, but its child and the components of both go with it.
    EXPECT_TRUE(childRef);
    ctx.step(1);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childComp);
    EXPECT_FALSE(parentComp);
    EXPECT_EQ(of("k").back(), "onDestroy");
}

TEST_F(EngineTest, DelayedDestroyWaitsForGameTime) {
    GameObject* g = eng.createGameObject("g");
    Ref<GameObject> ref(g);
    // All these times are exact in binary, so the limit is hit without rounding. Three frames of
    // 1/32 s stop short of 0.125 s; the fourth reaches it exactly, and the object goes in that
    // same frame.
    destroy(g, 0.125f);
    ctx.step(3, 1.0f / 32); // 0.09375 s
    EXPECT_TRUE(ref);
    ctx.step(1, 1.0f / 32);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, TimeCapsScaledFrameTimeAndCountsRealTime) {
    Time::setTimeScale(0.5f);
    eng.step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    Time::setTimeScale(1.0f);
    // The cap applies to game time only: 0.1 s at scale 1 is cut to 0.01 s. Game time is then 0.05
    // + 0.01 = 0.06 s, while real time still counts 0.1 + 0.1 = 0.2 s.
    Time::setMaximumDeltaTime(0.01f);
    eng.step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(Time::time(), 0.06f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.2f);
    EXPECT_EQ(Time::frameCount(), 2);
}

// Each fixed step: fixedUpdate of the started components, then the systems' step.
class FixedProbe : public Component {
public:
    Events* events = nullptr;
    void fixedUpdate() override { events->push_back("c:fixedUpdate"); }
};

TEST_F(EngineTest, FixedStepsFollowGameTime) {
    SystemRecorder sys(events);
    eng.addSystem(&sys);
    auto* probe = eng.createGameObject("fixed")->addComponent<FixedProbe>();
    probe->events = &events;
    auto steps = [&] { return std::count(events.begin(), events.end(), "sys:fixedStep"); };
    // One frame is shorter than a fixed step of 0.02 s, so the remainder must carry over between
    // frames. Together the six frames make room for five steps.
    for (int i = 0; i < 6; ++i) eng.step(1.0f / 60.0f); // 0.1 s
    EXPECT_EQ(steps(), 5);
    auto first = std::find(events.begin(), events.end(), "c:fixedUpdate");
    // The order of the two tests matters: first + 1 may only be formed when first isn't the end.
    // The assertion also guards the dereference below.
    ASSERT_TRUE(first != events.end() && first + 1 != events.end());
    EXPECT_EQ(*(first + 1), "sys:fixedStep");
    EXPECT_EQ(std::count(events.begin(), events.end(), "c:fixedUpdate"), 5);
    // Disabling the component stops its own hook but not the systems' step, which still runs once
    // for a frame of 0.02 s.
    probe->setEnabled(false);
    events.clear();
    eng.step(0.02f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "c:fixedUpdate"), 0);
    EXPECT_EQ(steps(), 1);
    events.clear();
    // At scale zero game time stands still, so ten frames give no fixed step.
    Time::setTimeScale(0.0f);
    ctx.step(10);
    EXPECT_EQ(steps(), 0);
    eng.removeSystem(&sys);
}

TEST_F(EngineTest, FindByNamePathAndTag) {
    GameObject* a = eng.createGameObject("SoundManager");
    GameObject* b = eng.createGameObject("BackGroungSound2");
    b->transform().setParent(&a->transform());
    GameObject* loose = eng.createGameObject("BackGroungSound2");
    // The later object is tagged first, so tagging order and creation order differ.
    loose->setTag("Music");
    b->setTag("Music");
    EXPECT_EQ(GameObject::find("/SoundManager/BackGroungSound2"), b);
    EXPECT_EQ(GameObject::find("SoundManager/BackGroungSound2"), b);
    EXPECT_EQ(GameObject::find("BackGroungSound2"), b); // first in creation order
    // A leading slash ties the first name to a root object. b is older but has a parent, so it is
    // passed over.
    EXPECT_EQ(GameObject::find("/BackGroungSound2"), loose);
    EXPECT_EQ(GameObject::find("Nope/BackGroungSound2"), nullptr);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Music").size(), 2u);
    b->setActive(false);
    // Once b is inactive, lookups by name and by tag skip it and reach the next match.
    EXPECT_EQ(GameObject::find("BackGroungSound2"), loose);
    EXPECT_EQ(GameObject::findWithTag("Music"), loose);
    EXPECT_EQ(a->transform().find("BackGroungSound2"), &b->transform()); // inactive children too
}

TEST_F(EngineTest, SceneReloadKeepsOnlyDontDestroyOnLoadObjects) {
    int loads = 0;
    SceneSource src;
    src.buildList = {"One", "Two"};
    // The loader fills the scene it is given. An empty result means success, other text is the
    // error that loadSceneNow returns.
    src.load = [&](const std::string& name, Scene& s) -> std::string {
        ++loads;
        s.createGameObject(name + "Object");
        return "";
    };
    eng.setSceneSource(src);
    ASSERT_EQ(eng.loadSceneNow("One"), "");
    GameObject* keeper = eng.createGameObject("Keeper");
    GameObject* keeperChild = eng.createGameObject("KeeperChild");
    // Only the parent is marked to stay, so the child must survive through its parent. The path
    // lookup at the end also shows that the two are still linked.
    keeperChild->transform().setParent(&keeper->transform());
    keeper->dontDestroyOnLoad();
    Ref<GameObject> gone(GameObject::find("OneObject"));
    ASSERT_TRUE(gone);
    // Index 1 picks "Two" from the build list. Unlike loadSceneNow, this call only requests the
    // change.
    eng.loadScene(1);
    EXPECT_EQ(eng.activeScene().name(), "One"); // deferred to the end of the frame
    ctx.step(1);
    EXPECT_EQ(eng.activeScene().name(), "Two");
    EXPECT_EQ(eng.activeScene().buildIndex(), 1);
    EXPECT_FALSE(gone);
    EXPECT_NE(GameObject::find("Keeper"), nullptr);
    EXPECT_NE(GameObject::find("Keeper/KeeperChild"), nullptr);
    EXPECT_NE(GameObject::find("TwoObject"), nullptr);
}

TEST_F(EngineTest, FailedSceneLoadKeepsTheCurrentScene) {
    SceneSource src;
    src.buildList = {"Good"};
    src.load = [](const std::string& name, Scene& s) -> std::string {
        // The object is made before the failure is reported, so a failed load leaves something to
        // discard.
        s.createGameObject("Built" + name);
        return name == "Good" ? "" : "bad layout";
    };
    eng.setSceneSource(src);
    ASSERT_EQ(eng.loadSceneNow("Good"), "");
    EXPECT_EQ(eng.loadSceneNow("Bad"), "bad layout");
    EXPECT_EQ(eng.activeScene().name(), "Good");
    EXPECT_NE(GameObject::find("BuiltGood"), nullptr);
    EXPECT_EQ(GameObject::find("BuiltBad"), nullptr);
}

// No component of a scene that is thrown away stays in the engine's lists: neither of a layout
// whose build throws, nor of objects that the old scene's onDestroy hooks made while it went.
TEST_F(EngineTest, SceneChangesLeaveNoComponentOfAGoneScene) {
    int goodUpdates = 0, orphanUpdates = 0, halfUpdates = 0;
    SceneSource src;
    src.buildList = {"Good", "Next"};
    src.load = [&](const std::string& name, Scene& s) -> std::string {
        GameObject* g = s.createGameObject("Built" + name);
        if (name == "Good") {
            g->addComponent<Probe>()->onUpdate = [&] { ++goodUpdates; };
            // The Spawner doesn't call this function itself. It hands it to the object it makes
            // while the scene goes, so a count above zero would mean that object was still being
            // updated.
            g->addComponent<Spawner>()->onUpdate = [&] { ++orphanUpdates; };
        } else if (name == "Throws") {
            g->addComponent<Probe>()->onUpdate = [&] { ++halfUpdates; };
            // Throwing after addComponent leaves a component that already exists in a scene that
            // won't be used.
            throw std::runtime_error("half built");
        }
        return "";
    };
    eng.setSceneSource(src);
    ASSERT_EQ(eng.loadSceneNow("Good"), "");
    ctx.step(2);
    // The exception doesn't leave loadSceneNow; its message comes back inside the error text.
    EXPECT_NE(eng.loadSceneNow("Throws").find("half built"), std::string::npos);
    EXPECT_EQ(eng.activeScene().name(), "Good");
    ctx.step(2);
    // Two steps before the failed load and two after it: the kept scene runs on with one update a
    // frame.
    EXPECT_EQ(goodUpdates, 4);
    EXPECT_EQ(halfUpdates, 0);
    ASSERT_EQ(eng.loadSceneNow("Next"), "");
    ctx.step(3);
    EXPECT_EQ(GameObject::find("Orphan"), nullptr);
    EXPECT_EQ(orphanUpdates, 0);
    // Still 4 after three more steps, so the old scene's Probe has left the update list too.
    EXPECT_EQ(goodUpdates, 4);
}

TEST_F(EngineTest, ReparentKeepsWorldOrLocalPlacement) {
    GameObject* p = eng.createGameObject("p");
    p->transform().setPosition({10, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    GameObject* c = eng.createGameObject("c");
    c->transform().setPosition({1, 2, 3});
    // With true the world position stays and the local one is recomputed. Under a parent at x 10
    // turned 90 degrees about y, world (1, 2, 3) becomes local (-3, 2, -9).
    c->transform().setParent(&p->transform(), true);
    Vector3 w = c->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    GameObject* d = eng.createGameObject("d");
    d->transform().setLocalPosition({0, 0, 1});
    // With false the local position stays, so the object moves in the world: (0, 0, 1) turns into
    // (1, 0, 0), and the parent's x of 10 makes it 11.
    d->transform().setParent(&p->transform(), false);
    Vector3 dw = d->transform().position(); // forward of a parent turned 90 degrees about y is +x
    EXPECT_NEAR(dw.x, 11, 1e-4);
    EXPECT_NEAR(dw.z, 0, 1e-4);
    EXPECT_FALSE(p->transform().setParent(&d->transform())); // would make a cycle
}

// World matrices and activeInHierarchy are cached; every change of a placement, a parent or an
// active flag anywhere up the chain must show at once, read before and after.
TEST_F(EngineTest, CachedPlacementsAndActivityFollowEveryChangeUpTheChain) {
    GameObject* a = eng.createGameObject("a");
    GameObject* b = eng.createGameObject("b");
    GameObject* c = eng.createGameObject("c");
    GameObject* other = eng.createGameObject("other");
    b->transform().setParent(&a->transform(), false);
    c->transform().setParent(&b->transform(), false);
    c->transform().setLocalPosition({0, 0, 1});
    auto worldOfC = [&] { return c->transform().localToWorldMatrix().multiplyPoint3x4(Vector3::zero()); };
    // This first read fills the caches, so a change that failed to invalidate them would show up
    // as an old value in the checks below.
    EXPECT_NEAR(worldOfC().z, 1, 1e-5);
    EXPECT_TRUE(c->activeInHierarchy());

    a->transform().setPosition({5, 0, 0}); // grandparent moves
    EXPECT_NEAR(worldOfC().x, 5, 1e-5);
    EXPECT_NEAR(c->transform().position().x, 5, 1e-5);
    b->transform().setLocalScale({1, 1, 3}); // parent scales
    EXPECT_NEAR(worldOfC().z, 3, 1e-5);
    other->transform().setPosition({0, 7, 0});
    // Leaving b drops both a's shift and b's scale: the local (0, 0, 1) under (0, 7, 0) gives y 7
    // and z 1 again.
    c->transform().setParent(&other->transform(), false); // new parent, local placement kept
    EXPECT_NEAR(worldOfC().y, 7, 1e-5);
    EXPECT_NEAR(worldOfC().z, 1, 1e-5);

    other->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    // Keeping the world position (0, 7, 1) under a at x 5 gives a local x of -5, which the copy
    // below relies on.
    c->transform().setParent(&a->transform(), true); // out from under the inactive object
    EXPECT_TRUE(c->activeInHierarchy());
    a->setActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
    a->setActive(true);
    EXPECT_TRUE(c->activeInHierarchy());

    GameObject* copy = eng.instantiate(*a, {0, 0, 0}, Quaternion::identity());
    // b joined a first and c second, so c's copy is child 1. The assertion stops the test before a
    // missing child is read.
    ASSERT_EQ(copy->transform().childCount(), 2);
    EXPECT_TRUE(copy->transform().child(1)->gameObject().activeInHierarchy());
    EXPECT_NEAR(copy->transform().child(1)->position().x, -5,
                1e-5); // c kept its world x of 0 under a at x 5; the copy sits at 0
}

TEST_F(EngineTest, InstantiateCopiesFieldsAndRepointsInternalReferences) {
    GameObject* outside = eng.createGameObject("Outside");
    GameObject* orig = nullptr;
    Recorder* r = make("orig", &orig);
    GameObject* kid = eng.createGameObject("Kid");
    kid->transform().setParent(&orig->transform());
    Recorder::nextLabel = "kid";
    Recorder* kr = kid->addComponent<Recorder>();
    r->count = 7;
    r->speed = 2.5f;
    r->target = Ref<GameObject>(kid);
    r->peer = Ref<Recorder>(kr);
    // The list mixes an object outside the copied tree with one inside it, to tell the two
    // treatments apart.
    r->list = {Ref<GameObject>(outside), Ref<GameObject>(kid)};
    GameObject* copy = instantiate(*orig, {5, 0, 0}, Quaternion::identity());
    EXPECT_EQ(copy->name(), "orig(Clone)");
    auto* cr = copy->getComponent<Recorder>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->count, 7);
    EXPECT_FLOAT_EQ(cr->speed, 2.5f);
    GameObject* copyKid = &copy->transform().child(0)->gameObject();
    EXPECT_EQ(copyKid->name(), "Kid");
    // References into the copied tree, to objects and components alike, now point at their
    // counterparts in the copy. The one to the outside object is unchanged.
    EXPECT_EQ(cr->target.get(), copyKid);
    EXPECT_EQ(cr->peer.get(), copyKid->getComponent<Recorder>());
    EXPECT_EQ(cr->list[0].get(), outside);
    EXPECT_EQ(cr->list[1].get(), copyKid);
    EXPECT_FLOAT_EQ(copy->transform().position().x, 5);
}

TEST_F(EngineTest, SendMessageCallsMethodsByName) {
    GameObject* g = nullptr;
    make("m", &g);
    // The capture must exist before the failing call, whose log line has to name the missing
    // method.
    LogCapture cap;
    EXPECT_TRUE(g->sendMessage("Say", "hello"));
    EXPECT_TRUE(g->sendMessage("Ping"));
    EXPECT_FALSE(g->sendMessage("Missing", "x"));
    EXPECT_EQ(of("m").back(), "Ping");
    // The unknown name adds no event, so Ping is last and "Say hello" is just before it.
    EXPECT_EQ(of("m").at(of("m").size() - 2), "Say hello");
    EXPECT_TRUE(cap.containsPart("Missing"));
}

// A background task belongs to the engine that started it: the engine's end waits for it, after
// its objects are gone (here one of them lets the task finish), so the task never outlives it.
TEST_F(EngineTest, ABackgroundTaskEndsWithTheEngineThatStartedIt) {
    std::promise<void> release;
    // A shared_future can be copied, so the task holds its own. The promise and the flag are
    // declared outside the engine's block and outlive the task that depends on them.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> finished{false};
    {
        Engine other;
        // The gate opens only when this object is destroyed. If the engine waited for its tasks
        // before destroying its objects, its end would hang here.
        other.createGameObject("Releaser")->addComponent<OnDestroyCall>()->fn = [&] { release.set_value(); };
        other.runInBackground([gate, &finished] {
            gate.wait();
            finished = true;
        });
        // Not a race: the task can't pass the gate while the engine and its object live.
        EXPECT_FALSE(finished);
    }
    EXPECT_TRUE(finished);
}
