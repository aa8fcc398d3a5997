// The host bridge registry, the recording bridge and the host message queue.
#include "engine/host/HostBridge.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <SDL.h>

namespace engine {

// Renders host call arguments as text, records calls in place of making them, and holds the
// process-wide bridge and the queue of host messages. Posted messages wait under a mutex until
// deliver() takes the whole batch in one swap and hands each to the object it names. The bridge
// slot and the keep-awake flag have no lock, so they depend on being used from one thread.
const char* hostArgTypeName(const HostArg& a) {
    switch (a.index()) {
    case 0: return "int";
    case 1: return "float";
    case 2: return "boolean";
    default: return "String";
    }
}

std::string hostArgText(const HostArg& a) {
    if (auto* i = std::get_if<std::int32_t>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) {
        // %g keeps six significant digits and drops trailing zeros: 100.0f reads 100, while
        // 1234567.0f reads 1.23457e+06. The text is for reading and does not restore the exact
        // float.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(*f));
        return buf;
    }
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    return "\"" + std::get<std::string>(a) + "\"";
}

std::string RecordingHostBridge::Call::text() const {
    std::string s = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += std::string(hostArgTypeName(args[i])) + " " + hostArgText(args[i]);
    }
    return s + ")";
}

bool RecordingHostBridge::callStatic(const std::string& method, const HostArgs& args) {
    calls.push_back({method, args});
    return true;
}

std::vector<std::string> RecordingHostBridge::take() {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.text());
    calls.clear();
    return out;
}

namespace {
// A function-local static is built on first use, so it does not depend on the order in which files
// are initialised. The mutex and the queue below follow the same pattern.
std::unique_ptr<HostBridge>& bridgeSlot() {
    static std::unique_ptr<HostBridge> b;
    return b;
}

struct Message {
    std::string object, method, text;
};
std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
std::deque<Message>& queue() {
    static std::deque<Message> q;
    return q;
}
} // namespace

HostBridge* Host::bridge() { return bridgeSlot().get(); }
// The previous bridge is destroyed by this assignment, so a pointer obtained earlier from bridge()
// must not be used afterwards.
void Host::install(std::unique_ptr<HostBridge> bridge) { bridgeSlot() = std::move(bridge); }

namespace {
bool keepAwake = false;
}

void Host::setKeepScreenAwake(bool awake) {
    keepAwake = awake;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    Log::debug(awake ? "screen kept awake" : "screen may sleep");
}

bool Host::keepScreenAwake() { return keepAwake; }

void HostMessages::post(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(queueMutex());
    queue().push_back({std::move(objectName), std::move(method), std::move(text)});
}

void HostMessages::deliver() {
    std::deque<Message> batch;
    {
        std::lock_guard lock(queueMutex());
        // The swap keeps the lock short and means no handler runs while it is held; a handler that
        // calls post() would otherwise deadlock on this non-recursive mutex.
        batch.swap(queue());
    }
    // Messages posted while these run (from another thread, or by a handler) wait for the next
    // frame, so delivery never loops.
    for (Message& m : batch) {
        GameObject* target = GameObject::find(m.object);
        if (!target) {
            Log::warning("host message " + m.method + " dropped: no active object named '" + m.object + "'");
            continue;
        }
        target->sendMessage(m.method, m.text);
    }
}

// Messages already taken by deliver() no longer count, even if their handlers have yet to run.
std::size_t HostMessages::pending() {
    std::lock_guard lock(queueMutex());
    return queue().size();
}

void HostMessages::clear() {
    std::lock_guard lock(queueMutex());
    queue().clear();
}

} // namespace engine
