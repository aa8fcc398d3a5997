// Scene: the container that owns game objects, kept in creation order.
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

// Owns the scene's objects in one list sorted by creation number. New objects go at the end
// because the engine's counter only rises here, while an object arriving from another scene is put
// back at its rank. Raw pointers handed out stay valid until the owning object is destroyed, since
// moving a unique_ptr does not move its object.
Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject* Scene::createGameObject(const std::string& name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* raw = obj.get();
    Engine& e = Engine::current();
    raw->order_ = e.nextOrder_++;
    objects_.push_back(std::move(obj));
    return raw;
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

std::unique_ptr<GameObject> Scene::take(GameObject* obj) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == obj; });
    if (it == objects_.end()) return nullptr;
    // Ownership leaves the slot before the erase, which would otherwise destroy the object.
    auto out = std::move(*it);
    objects_.erase(it);
    return out;
}

void Scene::adopt(std::unique_ptr<GameObject> obj) {
    obj->scene_ = this;
    GameObject::hierarchyChanged();
    // With orders 1, 4 and 9 here, an arriving 5 goes in before 9.
    auto pos = std::upper_bound(objects_.begin(), objects_.end(), obj->order_,
                                [](unsigned long long o, const auto& p) { return o < p->order_; });
    objects_.insert(pos, std::move(obj));
}

} // namespace engine
