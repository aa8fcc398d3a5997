// GameObject: components, activation and lookup across the current engine's scenes.
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {

// Builds a scene object around a Transform it owns, keeps its stored active state current and
// tells components when that state flips. A change of the active flag goes through two walks of
// the subtree: refreshActive first settles the stored values, then propagateActivation runs the
// callbacks, so these already see the new state. The static lookups visit the objects of the
// current engine and accept only active ones. The codec at the end defers references until the
// load context resolves them, and redirects them when objects are copied.
GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), activeInHierarchy_(!scene.staging_) {
    name_ = std::move(name);
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    // components_ owns the Transform and transform_ only points at it. Moving the unique_ptr
    // leaves the object where it is, so the pointer stays good.
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::refreshActive() {
    const Transform* p = transform_->parent();
    // Trusts the parent's stored value, so the parent must be refreshed first; the recursion below
    // goes from parent to child for that reason. An object with its own flag set under an inactive
    // parent comes out false.
    const bool now = !scene_->staging_ && activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return; // nothing below changes either
    activeInHierarchy_ = now;
    for (Transform* child : transform_->children()) child->gameObject().refreshActive();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Callbacks depend on the effective state, not the flag: under an inactive parent both values
    // are false, so only the flag changes and nothing is called.
    bool before = activeInHierarchy();
    setActiveFlag(active);
    bool after = activeInHierarchy();
    if (before != after) propagateActivation(after);
}

void GameObject::propagateActivation(bool becameActive) {
    // Children that are inactive themselves are unaffected, and so is their subtree.
    Engine& e = engine();
    // An index, with the size read anew each round, because a callback may add a component and
    // reallocate the vector, which would break iterators.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c == transform_) continue;
        if (becameActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            // The active state is asked again because awake may have just deactivated this object.
            // enabledNotified_ is set before the call, so a nested activation does not run
            // onEnable twice.
            if (c->enabled_ && !c->enabledNotified_ && activeInHierarchy()) {
                c->enabledNotified_ = true;
                c->onEnable();
            }
        } else {
            e.stopRoutinesOf(c);
            // Only a component that was told of onEnable gets onDisable, so the two stay paired.
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->onDisable();
            }
        }
    }
    // Walks a copy, since callbacks may change the child list during the loop.
    std::vector<Transform*> kids = transform_->children();
    for (Transform* child : kids)
        if (child->gameObject().activeSelf_) child->gameObject().propagateActivation(becameActive);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::warning("'" + name() + "': layer " + std::to_string(layer) + " is outside 0.." +
                     std::to_string(kLayerCount - 1) + "; kept " + std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

void GameObject::dontDestroyOnLoad() { engine().dontDestroyOnLoad(this); }

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // Registered last, once the component has its owner and is in the list.
    engine().registerComponent(raw);
}

Component* GameObject::addComponent(const std::string& typeName) {
    const TypeInfo* t = Registry::find(typeName);
    if (!t || !t->create) return nullptr;
    auto c = t->create();
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

bool GameObject::sendMessage(const std::string& method, const std::string& argument) {
    bool any = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const TypeInfo* t = c->typeInfo();
        const MethodInfo* m = t ? t->findMethod(method) : nullptr;
        // A method registered without a text form does not count as found.
        if (m && m->callText) {
            m->callText(*c, argument);
            any = true;
        }
    }
    if (!any) Log::error("sendMessage: no component of '" + name() + "' has a method '" + method + "' taking a text");
    return any;
}

bool GameObject::sendMessage(const std::string& method) {
    bool any = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const TypeInfo* t = c->typeInfo();
        const MethodInfo* m = t ? t->findMethod(method) : nullptr;
        if (m && m->call) {
            m->call(*c);
            any = true;
        }
    }
    if (!any) Log::error("sendMessage: no component of '" + name() + "' has a method '" + method + "'");
    return any;
}

namespace {
// Does `obj` end a chain of names `segs` (last segment = obj, earlier ones = its ancestors)?
bool matchesPath(const GameObject& obj, const std::vector<std::string>& segs, bool fromRoot) {
    const Transform* t = &obj.transform();
    // Goes from the last name upwards: for "A/B" the object itself must be B and its parent A.
    for (std::size_t i = segs.size(); i-- > 0;) {
        if (!t || t->gameObject().name() != segs[i]) return false;
        t = t->parent();
    }
    // t now stands one above the first name, so null means that name matched a root.
    return !fromRoot || t == nullptr;
}
} // namespace

GameObject* GameObject::find(const std::string& nameOrPath) {
    bool fromRoot = !nameOrPath.empty() && nameOrPath[0] == '/';
    std::vector<std::string> segs;
    std::size_t start = fromRoot ? 1 : 0;
    for (;;) {
        std::size_t slash = nameOrPath.find('/', start);
        // "/Root/Child" starts at 1 and gives "Root" and "Child"; a trailing slash adds an empty
        // last name.
        segs.push_back(nameOrPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    GameObject* best = nullptr;
    Engine::current().forEachObject([&](GameObject& g) {
        if (best) return;
        if (g.activeInHierarchy() && matchesPath(g, segs, fromRoot)) best = &g;
    });
    return best;
}

GameObject* GameObject::findWithTag(const std::string& tag) {
    GameObject* best = nullptr;
    Engine::current().forEachObject([&](GameObject& g) {
        if (!best && g.tag_ == tag && g.activeInHierarchy()) best = &g;
    });
    return best;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    Engine::current().forEachObject([&](GameObject& g) {
        if (g.tag_ == tag && g.activeInHierarchy()) out.push_back(&g);
    });
    return out;
}

Context* contextOf(const Object& object) {
    // A component not yet attached has no owner to ask, so it yields null.
    if (const auto* c = dynamic_cast<const Component*>(&object))
        return c->gameObject_ ? &c->gameObject_->engine().context() : nullptr;
    if (const auto* g = dynamic_cast<const GameObject*>(&object)) return &g->engine().context();
    return nullptr;
}

Component* findComponentOf(GameObject* obj, const std::function<bool(Component*)>& isType) {
    if (!obj) return nullptr;
    for (auto& c : obj->components())
        if (isType(c.get())) return c.get();
    return nullptr;
}

} // namespace engine

namespace engine {

void FieldCodec<Ref<GameObject>>::read(const nlohmann::json& j, LoadContext& c, Ref<GameObject>& out) {
    out.reset();
    std::optional<std::string> path = detail::readObjectPath(j, c);
    if (!path) return;
    // The callback keeps a reference to the field, so the field must not move or die before the
    // deferred work runs.
    c.deferObject(*path, [&out](GameObject* obj) -> std::string {
        out = Ref<GameObject>(obj);
        return "";
    });
}

void FieldCodec<Ref<GameObject>>::copy(const Ref<GameObject>& f, Ref<GameObject>& t, const CloneMap& m) {
    GameObject* target = f.get();
    // A target that was copied too is replaced by its copy; one with no entry in the map stays
    // shared with the source.
    if (Object* mapped = m.lookup(target)) target = static_cast<GameObject*>(mapped);
    t = Ref<GameObject>(target);
}

} // namespace engine
