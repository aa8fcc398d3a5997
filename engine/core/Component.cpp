// Component basics: enabling, by-name calls, timed invocations and routines (forwarded to the
// engine that runs them).
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

// Passes enable changes, timed calls and routines to the engine that owns the component's object,
// and resolves by-name calls through the registered type information. Apart from setEnabled() and
// isActiveAndEnabled(), whatever needs the object dereferences it unchecked, so it must be
// attached first.
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag(); }

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already updated when the engine hears of it; without an object only the flag
    // changes.
    if (gameObject_) gameObject_->engine().componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

const TypeInfo* Component::typeInfo() const {
    // A separate flag remembers a failed lookup too, so a type registered after the first call
    // stays unknown to this component. The typeid is that of the most derived class only once
    // construction has finished.
    if (!typeLooked_) {
        typeInfo_ = Registry::find(std::type_index(typeid(*this)));
        typeLooked_ = true;
    }
    return typeInfo_;
}

// Invocations and routines run in the engine of the component's object, whichever is current.
void Component::invoke(const std::string& method, float seconds) {
    gameObject_->engine().invoke(this, method, seconds, 0.0f);
}

void Component::invokeRepeating(const std::string& method, float seconds, float repeatRate) {
    gameObject_->engine().invoke(this, method, seconds, repeatRate);
}

// A null method pointer selects every pending invocation; the overload below passes a name to
// narrow it.
void Component::cancelInvoke() { gameObject_->engine().cancelInvoke(this, nullptr); }
void Component::cancelInvoke(const std::string& method) { gameObject_->engine().cancelInvoke(this, &method); }
bool Component::isInvoking(const std::string& method) const { return gameObject_->engine().isInvoking(this, method); }

RoutineHandle Component::startRoutine(Routine routine) {
    return RoutineHandle(gameObject_->engine().startRoutine(this, std::move(routine)));
}

namespace {
std::string describeTarget(const Component& c) {
    const TypeInfo* t = c.typeInfo();
    return (t ? t->name : std::string("unregistered component")) + " on '" + c.gameObject().name() + "'";
}
} // namespace

bool Component::callMethod(const std::string& method) {
    const TypeInfo* t = typeInfo();
    const MethodInfo* m = t ? t->findMethod(method) : nullptr;
    if (m && m->call) {
        m->call(*this);
        return true;
    }
    // A method registered to take an object can also be called without an argument and then
    // receives nullptr, so it must cope with that.
    if (m && m->callObject) {
        m->callObject(*this, nullptr);
        return true;
    }
    Log::error("no method '" + method + "' taking no argument on " + describeTarget(*this));
    return false;
}

bool Component::callMethod(const std::string& method, const std::string& argument) {
    const TypeInfo* t = typeInfo();
    const MethodInfo* m = t ? t->findMethod(method) : nullptr;
    // There is no fallback here: a method registered only without an argument is logged and gives
    // false, and the text is not dropped to make it fit.
    if (m && m->callText) {
        m->callText(*this, argument);
        return true;
    }
    Log::error("no method '" + method + "' taking a text on " + describeTarget(*this));
    return false;
}

} // namespace engine
