// Component: a behaviour attached to a GameObject. The engine calls its hooks at the points of
// the frame described in Engine.h; every hook is empty by default.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collision;
class Collider;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    // The owning object; valid for the component's whole life.
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Registered type of this component, or nullptr for an unregistered internal type.
    const TypeInfo* typeInfo() const;

    // --- Hooks ---
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    // Before each fixed physics step (none, one or several per frame), with Time::deltaTime
    // still the frame's; the step is fixedDeltaTime long.
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onGUI() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // --- Timed invocation of registered methods by name (game time) ---
    // Unknown method names are logged when the call comes due and skipped.
    void invoke(const std::string& method, float seconds);
    void invokeRepeating(const std::string& method, float seconds, float repeatRate);
    void cancelInvoke();                          // every pending invocation of this component
    void cancelInvoke(const std::string& method); // those of one method
    bool isInvoking(const std::string& method) const;

    // --- Routines ---
    // Runs the routine now up to its first wait. It stops when it ends, when stopped, or when
    // this component is destroyed or its object deactivated.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Calls a registered method by name: with no argument, or with one text argument.
    // Returns false (after a log line) if this component has no such method.
    bool callMethod(const std::string& method);
    bool callMethod(const std::string& method, const std::string& argument);

private:
    friend class GameObject;
    friend class Engine;
    friend class LayoutBuilder;
    friend Context* contextOf(const Object& object);
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false; // onEnable has been called and onDisable has not
    mutable const TypeInfo* typeInfo_ = nullptr;
    mutable bool typeLooked_ = false;
    unsigned long long order_ = 0; // creation order, for update order
    // Its index in each of the engine's component lists (Engine::ComponentList), or kNoSlot.
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    static constexpr int kListCount = 6;
    std::uint32_t slots_[kListCount] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
};

} // namespace engine
