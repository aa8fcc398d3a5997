// Scene: a named set of game objects loaded from a layout, plus its settings (gravity, ambient
// light and whatever the engine's systems read). The engine keeps one loaded scene and one
// persistent scene for objects that survive loads; a scene belongs to the engine that made it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // Settings read by systems ("gravity", "ambientLight", ...); validated when the layout loads.
    const nlohmann::json& settings() const { return *settings_; }
    void setSettings(nlohmann::json s);

    // Creates an empty object (just a Transform), active, at the origin, as a root.
    GameObject* createGameObject(const std::string& name);
    // The objects in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const;
    std::vector<GameObject*> rootObjects() const;

private:
    friend class Engine;
    friend class GameObject;
    // Takes an object out in constant time: its entry is left empty until the list is next
    // read, which closes the gaps in one pass.
    std::unique_ptr<GameObject> take(GameObject* obj);
    void adopt(std::unique_ptr<GameObject> obj);
    void closeGaps() const;

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool staging_ = false;                     // being built by a scene load: every object counts as inactive
    std::unique_ptr<nlohmann::json> settings_; // an object, never null
    // In creation order; an entry taken out is empty until closeGaps (each object knows its
    // index, GameObject::sceneSlot_).
    mutable std::vector<std::unique_ptr<GameObject>> objects_;
    mutable std::size_t gaps_ = 0;
};

} // namespace engine
