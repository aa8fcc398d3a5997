// GameObject: a named, tagged scene object that owns its components and always has a Transform.
// The scene owns game objects; parent/child links do not own, but destroying a parent destroys
// its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;
class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    // The engine of its scene: where its components run and publish themselves.
    Engine& engine() const;

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }

    // Physics layer, 0..31 (default 0): which pairs of layers touch is the physics world's
    // setting. Other values are refused with a warning. Layout key "layer".
    static constexpr int kLayerCount = 32;
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date as flags, parents and scenes change (each change updates the subtree whose
    // state it changes), so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs awake (first time), onEnable and onDisable of the affected components,
    // and stops their routines on deactivation.
    void setActive(bool active);

    // Survives scene loads (applies to the root of this object's tree).
    void dontDestroyOnLoad();

    // --- Components ---
    // Creates a component. Awake and onEnable run now if the object is active; start runs
    // before the component's first update, never inside this call.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Adds a registered component type by name; nullptr if the name is unknown.
    Component* addComponent(const std::string& typeName);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    // Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* p = getComponent<T>()) return p;
        for (Transform* child : transform_->children())
            if (auto* p = child->gameObject().getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* p = t->gameObject().getComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Creation order across the engine's scenes (roots are kept and merged in this order).
    unsigned long long creationOrder() const { return order_; }

    // Calls the named registered method on every component of this object that has it, with
    // one text argument (or none). Logs and returns false when no component has it.
    bool sendMessage(const std::string& method, const std::string& argument);
    bool sendMessage(const std::string& method);

    // --- Lookup in the current engine's loaded scenes (active objects only) ---
    // "Name", "Parent/Child" (a Child whose parent is named Parent) or "/Root/Child" (from a
    // root). The first match in creation order wins; nullptr if none.
    static GameObject* find(const std::string& nameOrPath);
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);

private:
    friend class Scene;
    friend class Engine;
    friend class LayoutBuilder;
    friend class Transform;
    GameObject(Scene& scene, std::string name);
    void attach(std::unique_ptr<Component> c);
    void propagateActivation(bool becameActive);
    // Every write of an active flag, a parent link, an object's scene or a scene's staging state
    // is followed by one of these, so the kept activeInHierarchy values stay true.
    void setActiveFlag(bool active) {
        activeSelf_ = active;
        refreshActive();
    }
    // Recomputes this object's activeInHierarchy from its flag, its parent and its scene, and
    // its descendants' when it changed.
    void refreshActive();
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (Transform* child : transform_->children()) child->gameObject().collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    unsigned long long order_ = 0;
    std::size_t sceneSlot_ = 0; // index in its scene's object list
};

} // namespace engine
