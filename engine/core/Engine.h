// Engine: owns the loaded scenes, its systems and its context, and runs the frame loop. One
// engine is current at a time (the program's, or a test's); the static services (Time,
// GameObject::find, Input, Screen, ...) read it and its context.
//
// Frame order of step(realFrameTime):
//  1. systems: beginFrame (input is sampled or taken from the injected queue)
//  2. time advances: deltaTime = min(real * timeScale, maximumDeltaTime)
//  3. pending start() calls (components created since they last could run)
//  4. fixed steps of fixedDeltaTime for the accumulated game time: fixedUpdate() of every
//     active, enabled, started component, then systems: fixedStep (physics)
//  5. update() of every active, enabled, started component, in creation order
//  6. timed invocations that are due, then routines waiting on a frame, seconds or a condition
//  7. lateUpdate()
//  8. systems: renderScene (3D, then canvas), then onGUI() of components, then systems: endGUI
//  9. routines waiting for the end of the frame, then systems: present
// 10. deferred destroys, then a requested scene load
#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BackgroundTask.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

struct RoutineState;
class Template;

// A platform service plugged into the frame loop (physics, rendering, input, audio).
// Every hook is optional.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep(float /*fixedDeltaTime*/) {}
    virtual void renderScene() {}
    virtual void endGUI() {}
    virtual void present() {}
    // After a scene's objects are built and awake; before its first frame.
    virtual void sceneLoaded(Scene&) {}
    // For the frame profile: the class name unless a system says otherwise.
    virtual std::string name() const;
};

// CPU time of the last whole frame: each system (all its hooks), then the stages of the
// components, in milliseconds.
struct FrameProfile {
    static constexpr int kStages = 6; // start, update, invoke+routines, lateUpdate, onGUI, end of frame
    struct Entry {
        std::string name;
        float ms = 0;
    };
    std::vector<Entry> entries;
    float totalMs = 0;
};

// Where scenes come from: the build list (index -> name) and a loader that builds a scene's
// objects into the given Scene. Returns an error message, or empty on success.
struct SceneSource {
    std::vector<std::string> buildList;
    std::function<std::string(const std::string& name, Scene& into)> load;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the static services use; the most recently constructed live one.
    static Engine& current();
    static bool hasCurrent();

    // --- Frame loop ---
    void step(float realFrameTime);

    // The profile of the last frame step() finished while profiling is on (off by default: the
    // frame then reads no clock and the profile stays empty). Whoever shows or measures it
    // turns it on.
    void setProfiling(bool on);
    bool profiling() const { return profiling_; }
    const FrameProfile& lastFrameProfile() const { return profile_; }

    // The services of this engine's run (see Context.h); destroyed after its objects and systems.
    Context& context() { return context_; }

    // Runs WORK as a BackgroundTask this engine owns, so that no task outlives the engine that
    // started it: the engine joins its tasks when it is destroyed, after its objects (whose
    // onDestroy may let a task finish) and before its systems. Finished tasks are let go as new
    // ones start. WORK may touch only what is safe from another thread.
    void runInBackground(std::function<void()> work);

    // --- Systems (not owned unless added as unique_ptr) ---
    // A system is found by system<T>() under the type it was added as (the first one added of
    // that type), through its slot in the context: no search.
    template <std::derived_from<EngineSystem> T>
    T* addSystem(T* system) {
        publish(system);
        systems_.push_back(system);
        systemNames_.clear();
        return system;
    }
    template <std::derived_from<EngineSystem> T>
    T* addSystem(std::unique_ptr<T> system) {
        T* raw = addSystem(system.get());
        ownedSystems_.push_back(std::move(system));
        return raw;
    }
    void removeSystem(EngineSystem* system);
    // Removes an owned system and hands it over (another engine may take it: the render system
    // with its window, the audio system with its device). Nothing when this engine does not own it.
    template <std::derived_from<EngineSystem> T>
    std::unique_ptr<T> releaseSystem(T* system) {
        return std::unique_ptr<T>(static_cast<T*>(release(system).release()));
    }
    template <class T>
    T* system() const {
        const SystemSlot<T>* slot = context_.find<SystemSlot<T>>();
        return slot ? slot->system : nullptr;
    }

    // --- Scenes ---
    void setSceneSource(SceneSource source);
    const SceneSource& sceneSource() const { return source_; }
    // Loads now (used for the first scene and by tests). Returns an error message or "".
    std::string loadSceneNow(const std::string& name);
    // Deferred to the end of the frame.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    int sceneLoadCount() const { return sceneLoads_; }

    // --- Objects ---
    GameObject* createGameObject(const std::string& name) { return active_->createGameObject(name); }
    // Deferred to the end of the frame; children go with their parent.
    void destroy(GameObject* obj, float delaySeconds = 0.0f);
    void destroy(Component* component);
    // Deep copy of a live object: components, registered fields and children. References that
    // point inside the copied tree are pointed at the copy. Named "<name>(Clone)".
    GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    GameObject* instantiate(const GameObject& original);
    void dontDestroyOnLoad(GameObject* obj);
    // Every object in the loaded and persistent scenes, in creation order.
    void forEachObject(const std::function<void(GameObject&)>& fn) const;

    // --- Time ---
    struct TimeState {
        float deltaTime = 0, unscaledDeltaTime = 0, time = 0, realtime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1.0f, maximumDeltaTime = 0.3333333f;
        float fixedAccumulator = 0;
        int frameCount = 0;
        int targetFrameRate = -1;
        bool quitRequested = false;
        bool continuesLaunch = false; // see Application::continuesLaunch
    };
    TimeState& timeState() { return time_; }

    // --- Application events, forwarded to every active, enabled component ---
    void sendApplicationPause(bool paused);
    void sendApplicationQuit();

    // Called by the engine for every component when it becomes awake/enabled/etc.
    // (internal to the core; public for GameObject and Component)
    void registerComponent(Component* c);
    void componentEnabledChanged(Component* c);
    void stopRoutinesOf(Component* c);

    // Invocations and routines (see Component).
    void invoke(Component* c, const std::string& method, float delay, float repeat);
    void cancelInvoke(Component* c, const std::string* method);
    bool isInvoking(const Component* c, const std::string& method) const;
    std::shared_ptr<RoutineState> startRoutine(Component* c, Routine routine);

private:
    template <class T>
    struct SystemSlot {
        T* system = nullptr;
    };
    // Records a system in its type's slot, unless one of that type is there already.
    template <class T>
    void publish(T* system) {
        SystemSlot<T>& slot = context_.get<SystemSlot<T>>();
        if (slot.system || !system) return;
        slot.system = system;
        published_.push_back({system, [](Context& c) { c.get<SystemSlot<T>>().system = nullptr; }});
    }
    struct Published {
        EngineSystem* system;
        void (*clear)(Context&);
    };

    std::unique_ptr<EngineSystem> release(EngineSystem* system);

    friend class GameObject;
    friend class Scene;
    friend class Transform;
    void moveTree(GameObject* root, Scene& to);
    // The component lists: every registered component in creation order, those whose type
    // has each per-frame hook, and those waiting for start(). A component knows its index in
    // each (Component::slots_), so it leaves them in constant time; the gaps it leaves close at
    // the end of the frame.
    enum ComponentList : int {
        kAllList,
        kFixedUpdateList,
        kUpdateList,
        kLateUpdateList,
        kOnGUIList,
        kStartList,
    };
    static constexpr int kListCount = Component::kListCount;
    void addToList(ComponentList list, Component* c);
    void forgetComponent(Component* c);
    void closeListGaps();
    void runStarts();
    void runInvocations();
    void runRoutines(bool endOfFrame);
    void flushDestroys();
    void destroyNow(GameObject* obj);
    void unloadForSceneChange();
    void discardScene(std::unique_ptr<Scene> scene);

    Context context_; // first: outlives everything below
    std::vector<Published> published_;
    SceneSource source_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::vector<BackgroundTask> tasks_; // started by runInBackground, joined by the destructor
    TimeState time_;
    bool profiling_ = false;
    FrameProfile profile_;
    std::vector<double> systemMs_;         // scratch of a profiled frame
    std::vector<std::string> systemNames_; // for the profile, made when it first needs them

    std::array<std::vector<Component*>, kListCount> lists_;
    bool listGaps_ = false;
    struct DelayedDestroy {
        Ref<GameObject> obj;
        float at;
    };
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    struct Invocation {
        Ref<Component> target;
        std::string method;
        float due;
        float repeat; // <= 0: once
        unsigned long long seq;
    };
    std::vector<Invocation> invocations_;
    unsigned long long invokeSeq_ = 0;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    int sceneLoads_ = 0;
    unsigned long long nextOrder_ = 1;
    Engine* previous_ = nullptr;
};

// Shorthands for the current engine.
void destroy(GameObject* obj, float delaySeconds = 0.0f);
void destroy(Component* component);
GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

namespace SceneManager {
void loadScene(const std::string& name);
void loadScene(int buildIndex);
Scene& activeScene();
} // namespace SceneManager

} // namespace engine
