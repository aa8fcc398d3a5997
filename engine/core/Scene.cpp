// Scene: the container that owns game objects, kept in creation order.
#include "engine/core/Scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex),
      settings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

Scene::~Scene() = default;

void Scene::setSettings(nlohmann::json s) { *settings_ = std::move(s); }

// The engine's counter gives the newest object the highest order, so appending keeps objects_
// sorted. The slot counts gaps too, as it must be the real index.
GameObject* Scene::createGameObject(const std::string& name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* raw = obj.get();
    raw->order_ = engine_->nextOrder_++;
    raw->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(obj));
    return raw;
}

const std::vector<std::unique_ptr<GameObject>>& Scene::objects() const {
    closeGaps();
    return objects_;
}

std::vector<GameObject*> Scene::rootObjects() const {
    closeGaps();
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

// Drops the nulls left by take() and renumbers the rest: with slot 1 of four taken, the object in
// slot 3 moves to slot 2.
void Scene::closeGaps() const {
    if (gaps_ == 0) return;
    std::erase(objects_, nullptr);
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneSlot_ = i;
    gaps_ = 0;
}

// Hands ownership to the caller and leaves a null behind, so the other objects' slots stay correct
// without shifting. Taking the same object again before it is adopted returns nullptr.
std::unique_ptr<GameObject> Scene::take(GameObject* obj) {
    if (!obj || obj->scene_ != this || obj->sceneSlot_ >= objects_.size() || objects_[obj->sceneSlot_].get() != obj)
        return nullptr;
    ++gaps_;
    return std::move(objects_[obj->sceneSlot_]);
}

void Scene::adopt(std::unique_ptr<GameObject> obj) {
    // The order comparisons below dereference entries, so nulls must go first.
    closeGaps();
    obj->scene_ = this;
    // Usually the newest object: then it simply goes at the end.
    auto pos = objects_.empty() || objects_.back()->order_ < obj->order_
                   ? objects_.end()
                   : std::upper_bound(objects_.begin(), objects_.end(), obj->order_,
                                      [](unsigned long long o, const auto& p) { return o < p->order_; });
    // Kept as an index because insert invalidates pos. With orders 3, 7 and 9, adopting 8 gives
    // index 2, and 9 is renumbered to slot 3.
    const auto at = static_cast<std::size_t>(pos - objects_.begin());
    objects_.insert(pos, std::move(obj));
    for (std::size_t i = at; i < objects_.size(); ++i) objects_[i]->sceneSlot_ = i;
}

} // namespace engine
