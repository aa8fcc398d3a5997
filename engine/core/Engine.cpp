// The frame loop and the object lifecycle: starts, updates, timed invocations, routines,
// deferred destroys, cloning and scene loads.
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {

namespace {
// Runs an engine's frames and decides when objects wake, run and die. step() advances the clock,
// runs starts, fixed steps, updates, invocations, routines, late updates and drawing, and then
// deletes queued objects and changes scene. Because destroy() only queues, a hook can destroy its
// own object and still return into it. Components removed from components_ leave a null in place,
// so index loops under way keep their positions, and the nulls are erased at the end of the frame.
// g_current selects the engine that the free functions and Context::current() act on.
Engine* g_current = nullptr;
// Shared by all engines and never reset; runRoutines() compares it with the pass stored in each
// routine.
unsigned long long g_routinePass = 0;
// Every live engine, so one destroyed out of order is taken out of the chain of previous ones.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> v;
    return v;
}
} // namespace

unsigned long long currentRoutinePass() { return g_routinePass; }
float currentGameTime() { return g_current ? g_current->timeState().time : 0.0f; }

Engine::Engine()
    : active_(std::make_unique<Scene>(*this, "", -1)),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)) {
    // The generator starts where its maker's stands: a seed set before the engine holds for it.
    context_.get<RandomGenerator>() = Context::current().get<RandomGenerator>();
    previous_ = g_current;
    g_current = this;
    liveEngines().push_back(this);
}

Engine::~Engine() {
    // Objects go first (their onDestroy may still use the engine), then systems.
    Engine* saved = g_current;
    g_current = this;
    routines_.clear();
    invocations_.clear();
    auto killAll = [this](Scene& s) {
        for (GameObject* root : s.rootObjects()) destroyNow(root);
    };
    killAll(*active_);
    killAll(*persistent_);
    tasks_.clear(); // each joins
    // Newest first: a system may use one added before it (the overlay draws in the window's
    // GL context).
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    std::erase(liveEngines(), this);
    for (Engine* e : liveEngines())
        if (e->previous_ == this) e->previous_ = previous_;
    g_current = (saved == this) ? previous_ : saved;
}

void Engine::runInBackground(std::function<void()> work) {
    std::erase_if(tasks_, [](const BackgroundTask& t) { return t.finished(); });
    tasks_.emplace_back(std::move(work));
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- systems

void Engine::removeSystem(EngineSystem* s) {
    for (const Published& p : published_)
        if (p.system == s) p.clear(context_);
    std::erase_if(published_, [s](const Published& p) { return p.system == s; });
    std::erase(systems_, s);
    std::erase_if(ownedSystems_, [s](auto& p) { return p.get() == s; });
    systemNames_.clear();
}

void Engine::setProfiling(bool on) {
    if (on == profiling_) return;
    profiling_ = on;
    profile_ = {};
}

std::unique_ptr<EngineSystem> Engine::release(EngineSystem* s) {
    auto it = std::find_if(ownedSystems_.begin(), ownedSystems_.end(), [s](auto& p) { return p.get() == s; });
    if (!s || it == ownedSystems_.end()) return nullptr;
    std::unique_ptr<EngineSystem> owned = std::move(*it);
    ownedSystems_.erase(it);
    removeSystem(s);
    return owned;
}

// ---------------------------------------------------------------- frame

void Engine::step(float realFrameTime) {
    if (!(realFrameTime >= 0.0f)) realFrameTime = 0.0f; // negative or NaN frame times count as none
    Engine* saved = g_current;
    g_current = this;

    ++time_.frameCount;
    // CPU time of the frame by system and by stage of the components, while someone looks at it
    // (the developer overlay, a benchmark): otherwise the clock is not read at all.
    using ProfileClock = std::chrono::steady_clock;
    const bool profiling = profiling_;
    ProfileClock::time_point frameStart, lapStart;
    if (profiling) {
        frameStart = lapStart = ProfileClock::now();
        systemMs_.assign(systems_.size(), 0.0);
    }
    double stageMs[FrameProfile::kStages] = {};
    auto lap = [&](double& into) {
        if (!profiling) return;
        auto now = ProfileClock::now();
        into += std::chrono::duration<double, std::milli>(now - lapStart).count();
        lapStart = now;
    };
    auto restartLap = [&] {
        if (profiling) lapStart = ProfileClock::now();
    };
    auto eachSystem = [&](auto&& hook) {
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            hook(systems_[i]);
            if (profiling && i < systemMs_.size()) lap(systemMs_[i]);
        }
    };
    // Every started, active and enabled component of a list, in creation order; the list may
    // grow while it is walked (components created by a hook are not started yet).
    auto eachComponent = [this](ComponentList list, auto&& hook) {
        const std::vector<Component*>& v = lists_[list];
        for (std::size_t i = 0; i < v.size(); ++i) {
            Component* c = v[i];
            if (c && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy()) hook(c);
        }
    };
    eachSystem([](EngineSystem* s) { s->beginFrame(); });

    time_.unscaledDeltaTime = realFrameTime;
    time_.realtime += realFrameTime;
    time_.deltaTime = std::min(realFrameTime * time_.timeScale, time_.maximumDeltaTime);
    time_.time += time_.deltaTime;

    restartLap();
    runStarts();
    lap(stageMs[0]);

    time_.fixedAccumulator += time_.deltaTime;
    // Small tolerance so 0.02 accumulated from float frame times still steps on time.
    while (time_.fixedDeltaTime > 0 && time_.fixedAccumulator >= time_.fixedDeltaTime * 0.9999f) {
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        eachComponent(kFixedUpdateList, [](Component* c) { c->fixedUpdate(); });
        eachSystem([this](EngineSystem* s) { s->fixedStep(time_.fixedDeltaTime); });
    }
    if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;

    restartLap();
    eachComponent(kUpdateList, [](Component* c) { c->update(); });
    lap(stageMs[1]);

    runInvocations();
    runRoutines(false);
    lap(stageMs[2]);

    eachComponent(kLateUpdateList, [](Component* c) { c->lateUpdate(); });
    lap(stageMs[3]);

    eachSystem([](EngineSystem* s) { s->renderScene(); });
    eachComponent(kOnGUIList, [](Component* c) { c->onGUI(); });
    lap(stageMs[4]);
    eachSystem([](EngineSystem* s) { s->endGUI(); });

    runRoutines(true);
    lap(stageMs[5]);
    eachSystem([](EngineSystem* s) { s->present(); });

    flushDestroys();
    if (hasPendingScene_) {
        hasPendingScene_ = false;
        std::string name = pendingScene_;
        std::string err = loadSceneNow(name);
        if (!err.empty()) Log::error("scene load failed: " + err);
    }
    closeListGaps();
    lap(stageMs[5]);

    if (profiling) {
        static const char* const kStageNames[FrameProfile::kStages] = {"start",      "update", "invoke, routines",
                                                                       "lateUpdate", "onGUI",  "end of frame"};
        if (systemNames_.size() != systems_.size()) {
            systemNames_.clear();
            for (EngineSystem* sys : systems_) systemNames_.push_back(sys->name());
        }
        profile_.entries.resize(std::min(systemMs_.size(), systems_.size()) + FrameProfile::kStages);
        std::size_t n = 0;
        for (; n + FrameProfile::kStages < profile_.entries.size(); ++n) {
            profile_.entries[n].name = systemNames_[n];
            profile_.entries[n].ms = static_cast<float>(systemMs_[n]);
        }
        for (int k = 0; k < FrameProfile::kStages; ++k) {
            profile_.entries[n + k].name = kStageNames[k];
            profile_.entries[n + k].ms = static_cast<float>(stageMs[k]);
        }
        profile_.totalMs =
            static_cast<float>(std::chrono::duration<double, std::milli>(ProfileClock::now() - frameStart).count());
    }
    g_current = saved;
}

std::string EngineSystem::name() const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string n = status == 0 && demangled ? demangled : typeid(*this).name();
    // __cxa_demangle() allocates with malloc, so the text is freed here once copied; free()
    // accepts the null of a failed call.
    std::free(demangled);
    // 'engine::' is 8 characters long, so engine::Foo reads Foo.
    if (n.rfind("engine::", 0) == 0) n.erase(0, 8);
    return n;
}

void Engine::runStarts() {
    // In place: a component that cannot start yet (inactive, disabled) keeps its place at the
    // front; those created by a start() are appended and started in the same pass.
    std::vector<Component*>& pending = lists_[kStartList];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        if (!c) continue;
        pending[i] = nullptr;
        c->slots_[kStartList] = Component::kNoSlot;
        if (c->started_) continue;
        if (c->isActiveAndEnabled()) {
            c->started_ = true;
            c->start();
        } else {
            pending[kept] = c;
            c->slots_[kStartList] = static_cast<std::uint32_t>(kept++);
        }
    }
    pending.resize(kept);
}

void Engine::addToList(ComponentList list, Component* c) {
    std::vector<Component*>& v = lists_[list];
    c->slots_[list] = static_cast<std::uint32_t>(v.size());
    v.push_back(c);
}

void Engine::forgetComponent(Component* c) {
    for (int k = 0; k < kListCount; ++k) {
        std::uint32_t& slot = c->slots_[k];
        if (slot == Component::kNoSlot) continue;
        lists_[static_cast<std::size_t>(k)][slot] = nullptr;
        slot = Component::kNoSlot;
        listGaps_ = true;
    }
    std::erase(componentDestroyQueue_, c);
}

void Engine::closeListGaps() {
    if (!listGaps_) return;
    listGaps_ = false;
    for (int k = 0; k < kListCount; ++k) {
        std::vector<Component*>& v = lists_[static_cast<std::size_t>(k)];
        std::erase(v, nullptr);
        for (std::size_t i = 0; i < v.size(); ++i) v[i]->slots_[k] = static_cast<std::uint32_t>(i);
    }
}

void Engine::registerComponent(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;
    c->order_ = nextOrder_++;
    const TypeInfo* type = c->typeInfo();
    const unsigned hooks = type ? type->frameHooks : kAllFrameHooks;
    addToList(kAllList, c);
    if (hooks & kHookFixedUpdate) addToList(kFixedUpdateList, c);
    if (hooks & kHookUpdate) addToList(kUpdateList, c);
    if (hooks & kHookLateUpdate) addToList(kLateUpdateList, c);
    if (hooks & kHookOnGUI) addToList(kOnGUIList, c);
    addToList(kStartList, c);
    GameObject& g = c->gameObject();
    if (g.activeInHierarchy()) {
        c->awoken_ = true;
        c->awake();
        if (c->enabled_ && !c->enabledNotified_ && g.activeInHierarchy() && !c->destroyPending()) {
            c->enabledNotified_ = true;
            c->onEnable();
        }
    }
}

void Engine::componentEnabledChanged(Component* c) {
    if (!c->gameObject().activeInHierarchy()) return;
    // The flag changes before the hook runs, so a setEnabled() made inside the hook compares
    // against the new state, and the two hooks keep alternating.
    if (c->enabled_ && !c->enabledNotified_) {
        c->enabledNotified_ = true;
        c->onEnable();
    } else if (!c->enabled_ && c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->onDisable();
    }
}

// ---------------------------------------------------------------- invocations

void Engine::invoke(Component* c, const std::string& method, float delay, float repeat) {
    // Non-finite and negative delays both become 0, which makes the call due at the next
    // runInvocations(). A non-finite repeat turns into a single call.
    if (!std::isfinite(delay)) delay = 0;
    invocations_.push_back({Ref<Component>(c), method, time_.time + std::max(delay, 0.0f),
                            std::isfinite(repeat) ? repeat : 0.0f, invokeSeq_++});
}

void Engine::cancelInvoke(Component* c, const std::string* method) {
    std::erase_if(invocations_,
                  [&](const Invocation& inv) { return inv.target.get() == c && (!method || inv.method == *method); });
}

bool Engine::isInvoking(const Component* c, const std::string& method) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const Invocation& inv) { return inv.target.get() == c && inv.method == method; });
}

void Engine::runInvocations() {
    // Take the due ones, earliest first; those added while running wait for a later frame.
    std::vector<Invocation> due;
    for (auto it = invocations_.begin(); it != invocations_.end();) {
        // Due entries are moved out before any method is called, so methods can add or cancel
        // invocations without disturbing this loop.
        if (it->due <= time_.time) {
            due.push_back(std::move(*it));
            it = invocations_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
        // Invocations due at the same time run in the order they were queued.
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& inv : due) {
        Component* c = inv.target.get();
        if (!c) continue; // a component being destroyed still runs the rest of its frame
        if (inv.repeat > 0) {
            // Repeat from the scheduled time so the rate does not drift with frame times.
            float next = inv.due + inv.repeat;
            // With due 1.0, repeat 0.25 and time 1.1, the next call is at 1.25. At time 2.0 that
            // moment has passed, so the missed calls are dropped and the next is at 2.25.
            if (next <= time_.time) next = time_.time + inv.repeat;
            // Queued before the call, so a method that cancels its own repetition finds this entry
            // and removes it.
            invocations_.push_back({inv.target, inv.method, next, inv.repeat, invokeSeq_++});
        }
        c->callMethod(inv.method);
    }
}

// ---------------------------------------------------------------- routines

std::shared_ptr<RoutineState> Engine::startRoutine(Component* c, Routine routine) {
    auto h = routine.release();
    if (!h) return nullptr;
    auto state = std::make_shared<RoutineState>();
    state->owner = Ref<Component>(c);
    state->top = h;
    // The body starts at resume() below, so its promise must know the state before that.
    h.promise().state = state.get();
    state->resumeAt = h;
    routines_.push_back(state);
    // While this is set, sweeps leave the state in the list, so a routine that stops itself or its
    // component is not dropped in the middle of its own code. It is removed once resume() returns.
    state->running = true;
    h.resume(); // runs to its first wait
    state->running = false;
    if (state->done || state->stopped) {
        std::erase(routines_, state);
        // A routine that ended or was stopped before it could wait leaves nothing to refer to.
        return nullptr;
    }
    return state;
}

void Engine::stopRoutinesOf(Component* c) {
    // With c null this marks the routines whose owner is already gone, and the sweep below then
    // clears everything stopped.
    for (auto& s : routines_)
        if (s->owner.get() == c) s->stopped = true;
    std::erase_if(routines_, [](auto& s) { return s->stopped && !s->running; });
}

void Engine::runRoutines(bool endOfFrame) {
    ++g_routinePass;
    const unsigned long long pass = g_routinePass;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // The copy keeps the state alive while the resumed routine starts or stops others, which
        // can reallocate or shrink the list.
        std::shared_ptr<RoutineState> s = routines_[i];
        // A routine whose stored pass is the current one is left for a later pass, even though the
        // loop also reaches routines added while it runs.
        if (s->done || s->stopped || s->running || s->pass >= pass) continue;
        Component* owner = s->owner.get();
        // An owner that is gone or inactive at this point ends the routine for good; activating
        // the object again does not resume it.
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            s->stopped = true;
            continue;
        }
        using K = RoutineAwaiter::Kind;
        bool ready = false;
        switch (s->kind) {
        case K::Frame: ready = !endOfFrame; break;
        case K::Seconds: ready = !endOfFrame && time_.time >= s->until; break;
        case K::EndOfFrame: ready = endOfFrame; break;
        // A missing condition counts as met.
        case K::Until: ready = !endOfFrame && (!s->condition || s->condition()); break;
        }
        if (!ready) continue;
        s->running = true;
        s->resumeAt.resume();
        s->running = false;
    }
    std::erase_if(routines_, [](auto& s) { return (s->done || s->stopped) && !s->running; });
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (auto s = handle.state_.lock()) s->stopped = true;
    gameObject_->engine().stopRoutinesOf(nullptr); // sweeps stopped states that are not running
}

void Component::stopAllRoutines() { gameObject_->engine().stopRoutinesOf(this); }

// ---------------------------------------------------------------- destroy

void Engine::destroy(GameObject* obj, float delaySeconds) {
    if (!obj) return;
    if (delaySeconds > 0) {
        // Held as a Ref because the object may be destroyed earlier by another route;
        // flushDestroys() then drops the entry.
        delayedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delaySeconds});
        return;
    }
    // The flag keeps an object from entering the queue twice, which stores plain pointers.
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroyPending()) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::error("a Transform cannot be destroyed on its own; destroy its object '" + c->gameObject().name() + "'");
        return;
    }
    c->destroyPending_ = true;
    componentDestroyQueue_.push_back(c);
}

void Engine::flushDestroys() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (!it->obj) {
            it = delayedDestroys_.erase(it);
        } else if (it->at <= time_.time) {
            destroy(it->obj.get());
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // onDestroy hooks may destroy more; keep going until nothing is queued.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            GameObject& g = c->gameObject();
            if (g.destroyPending_) continue; // goes with its object below
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->onDisable();
            }
            if (c->awoken_) c->onDestroy();
            stopRoutinesOf(c);
            forgetComponent(c);
            auto& list = g.components_;
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        std::vector<Ref<GameObject>> objs(destroyQueue_.begin(), destroyQueue_.end());
        destroyQueue_.clear();
        for (auto& o : objs)
            if (o) destroyNow(o.get()); // an empty ref went with an ancestor earlier in the batch
    }
}

void Engine::destroyNow(GameObject* root) {
    // Collect the subtree, parents first.
    std::vector<GameObject*> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform().children()) tree.push_back(&c->gameObject());
    // Index loops: hooks may add components to the objects being destroyed.
    for (GameObject* g : tree) {
        g->destroyPending_ = true;
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->onDisable();
            }
        }
    }
    for (GameObject* g : tree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_) c->onDestroy();
        }
    }
    for (GameObject* g : tree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            stopRoutinesOf(c);
            forgetComponent(c);
        }
    }
    if (Transform* p = root->transform().parent()) std::erase(p->children_, &root->transform());
    root->transform().parent_ = nullptr;
    // Delete children before parents so no object outlives the links it points through.
    for (std::size_t i = tree.size(); i-- > 0;) {
        GameObject* g = tree[i];
        std::erase(destroyQueue_, g);
        g->transform().children_.clear();
        g->transform().parent_ = nullptr;
        g->scene_->take(g).reset(); // components go with it; their refs test false from here
    }
}

// ---------------------------------------------------------------- hierarchy and cloning

void Engine::moveTree(GameObject* root, Scene& to) {
    std::vector<GameObject*> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform().children()) tree.push_back(&c->gameObject());
    for (GameObject* g : tree) {
        if (g->scene_ == &to) continue;
        auto owned = g->scene_->take(g);
        if (owned) to.adopt(std::move(owned));
    }
    root->refreshActive(); // the scenes may differ in staging
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // The move starts from the topmost object, so passing a child keeps its whole tree.
    moveTree(&obj->transform().root()->gameObject(), *persistent_);
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
    // Merge the two scenes by creation order. Indexes, not iterators: fn may create objects.
    const auto& a = active_->objects();
    const auto& b = persistent_->objects();
    std::vector<GameObject*> all;
    all.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j >= b.size() || (i < a.size() && a[i]->order_ < b[j]->order_))
            all.push_back(a[i++].get());
        else
            all.push_back(b[j++].get());
    }
    for (GameObject* g : all) fn(*g);
}

GameObject* Engine::instantiate(const GameObject& original) {
    return instantiate(original, original.transform().position(), original.transform().rotation(), nullptr);
}

GameObject* Engine::instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    // A clone lives in its parent's scene, so both have the same owner.
    Scene& target = parent ? parent->gameObject().scene() : *active_;
    CloneMap map;
    // Build the object tree first (inactive roots keep their flag), map every object and
    // component, then copy fields so references inside the tree point at the copies.
    struct Pair {
        const GameObject* from;
        GameObject* to;
    };
    std::vector<Pair> pairs;
    std::function<GameObject*(const GameObject&, Transform*)> build = [&](const GameObject& src, Transform* newParent) {
        GameObject* g = target.createGameObject(src.name());
        g->tag_ = src.tag_;
        g->layer_ = src.layer_;
        g->setActiveFlag(false); // activated below, after every component exists
        if (newParent) {
            g->transform().parent_ = newParent;
            newParent->children_.push_back(&g->transform());
        }
        g->transform().localPosition_ = src.transform().localPosition_;
        g->transform().localRotation_ = src.transform().localRotation_;
        g->transform().localScale_ = src.transform().localScale_;
        g->transform().touched();
        map.map[&src] = g;
        // Transforms are mapped here because the component loop below skips them.
        map.map[&src.transform()] = &g->transform();
        pairs.push_back({&src, g});
        for (Transform* c : src.transform().children()) build(c->gameObject(), &g->transform());
        return g;
    };
    GameObject* root = build(original, parent);
    root->setName(original.name() + "(Clone)");
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);

    // Components: created without hooks (objects are inactive), then fields copied.
    std::vector<std::pair<const Component*, Component*>> comps;
    for (auto& p : pairs) {
        for (auto& up : p.from->components_) {
            const Component* c = up.get();
            if (c == p.from->transform_) continue;
            const TypeInfo* t = c->typeInfo();
            if (!t || !t->create) {
                Log::warning("instantiate: skipped an unregistered component on '" + p.from->name() + "'");
                continue;
            }
            auto made = t->create();
            Component* raw = made.get();
            raw->enabled_ = c->enabled_;
            // Must be set before registerComponent(), which reads the object to see whether it is
            // active.
            raw->gameObject_ = p.to;
            p.to->components_.push_back(std::move(made));
            registerComponent(raw); // inactive: no hooks yet
            map.map[c] = raw;
            comps.push_back({c, raw});
        }
    }
    // Runs once the map is complete, since a field may refer to a component created after its own.
    // typeInfo() is not null here: unregistered components never entered comps.
    for (auto& [from, to] : comps)
        for (const FieldInfo& f : from->typeInfo()->fields) f.copy(*from, *to, map);

    // Activate in creation order with the source's flags: awake and onEnable run now.
    for (auto& p : pairs) p.to->setActiveFlag(p.from->activeSelf_);
    // The flag is lowered first so that setActive(true) is a real change from off to on for the
    // finished tree. A copy that is inactive itself or under an inactive parent stays asleep.
    if (root->activeInHierarchy()) {
        root->setActiveFlag(false);
        root->setActive(true);
    }
    return root;
}

// ---------------------------------------------------------------- scenes

void Engine::setSceneSource(SceneSource source) { source_ = std::move(source); }

void Engine::loadScene(const std::string& name) {
    // A later request in the same frame replaces this one.
    pendingScene_ = name;
    hasPendingScene_ = true;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(source_.buildList.size())) {
        Log::error("loadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    loadScene(source_.buildList[static_cast<std::size_t>(buildIndex)]);
}

std::string Engine::loadSceneNow(const std::string& name) {
    if (!source_.load) return "no scene source is set";
    int index = -1;
    for (std::size_t i = 0; i < source_.buildList.size(); ++i)
        if (source_.buildList[i] == name) index = static_cast<int>(i);

    // Build the new scene's objects inactive-hooked first; if the layout is bad the old scene
    // stays as it was.
    Engine* saved = g_current;
    g_current = this;
    // A layout given by file path is named after the file.
    std::string sceneName = name;
    if (auto slash = sceneName.find_last_of('/'); slash != std::string::npos) sceneName = sceneName.substr(slash + 1);
    if (sceneName.size() > 5 && sceneName.ends_with(".json")) sceneName.resize(sceneName.size() - 5);
    auto fresh = std::make_unique<Scene>(*this, sceneName, index);
    fresh->staging_ = true; // its objects count as inactive: no hooks while it is built
    std::unique_ptr<Scene> old = std::move(active_);
    active_ = std::move(fresh);
    std::string err;
    try {
        err = source_.load(name, *active_);
    } catch (const std::exception& e) {
        err = "scene '" + name + "': " + e.what();
    } catch (...) {
        err = "scene '" + name + "': the layout could not be built";
    }
    if (!err.empty()) {
        // Throw away what was built, quietly: none of it was awake.
        discardScene(std::move(active_));
        active_ = std::move(old);
        g_current = saved;
        return err;
    }
    // Unload the old scene, then wake the new one.
    std::unique_ptr<Scene> fresh2 = std::move(active_);
    active_ = std::move(old);
    unloadForSceneChange();
    discardScene(std::move(active_));
    active_ = std::move(fresh2);
    ++sceneLoads_;
    active_->staging_ = false;
    const std::vector<GameObject*> roots = active_->rootObjects();
    for (GameObject* r : roots) r->refreshActive();
    for (GameObject* r : roots)
        if (r->activeSelf_) r->propagateActivation(true);
    for (EngineSystem* s : systems_) s->sceneLoaded(*active_);
    g_current = saved;
    return "";
}

void Engine::unloadForSceneChange() {
    // onDestroy hooks may create objects in the scene being unloaded: those go as well.
    constexpr int kPasses = 4;
    for (int pass = 0; pass < kPasses && !active_->objects().empty(); ++pass)
        for (GameObject* root : active_->rootObjects()) destroyNow(root);
    // Invocations and routines of destroyed components are skipped by their dead refs.
    std::erase_if(invocations_, [](const Invocation& i) { return !i.target; });
}

void Engine::discardScene(std::unique_ptr<Scene> scene) {
    // Whatever is still in it (a half-built layout, objects that hooks kept making) is deleted
    // without hooks; no list may keep a pointer into it.
    for (auto& o : scene->objects()) {
        std::erase(destroyQueue_, o.get());
        for (auto& c : o->components_) forgetComponent(c.get());
    }
    scene.reset();
}

// ---------------------------------------------------------------- application events

void Engine::sendApplicationPause(bool paused) {
    const std::vector<Component*>& all = lists_[kAllList];
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Component* c = all[i]; c && c->isActiveAndEnabled()) c->onApplicationPause(paused);
}

void Engine::sendApplicationQuit() {
    const std::vector<Component*>& all = lists_[kAllList];
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Component* c = all[i]; c && c->isActiveAndEnabled()) c->onApplicationQuit();
}

// ---------------------------------------------------------------- shorthands

// An object is destroyed by the engine it belongs to.
void destroy(GameObject* obj, float delaySeconds) {
    if (obj) obj->engine().destroy(obj, delaySeconds);
}
void destroy(Component* component) {
    if (component) component->gameObject().engine().destroy(component);
}
GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Engine::current().instantiate(original, position, rotation, parent);
}

namespace SceneManager {
void loadScene(const std::string& name) { Engine::current().loadScene(name); }
void loadScene(int buildIndex) { Engine::current().loadScene(buildIndex); }
Scene& activeScene() { return Engine::current().activeScene(); }
} // namespace SceneManager

} // namespace engine
