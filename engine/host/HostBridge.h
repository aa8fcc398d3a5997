// The host bridge: the engine's one way of calling the platform host's code ("call static
// method NAME of the host's bridge class with these arguments, then the current activity"),
// and the host's way back (messages to a named scene object, delivered on the main thread).
//
// Implementations: JniHostBridge (Android, or a desktop JVM in tests; engine/host/JniHostBridge.h)
// and RecordingHostBridge (unit tests). Without an installed bridge there is no host, and
// Host::bridge() is nullptr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// One argument of a host call: a Java int, float, boolean or String.
using HostArg = std::variant<std::int32_t, float, bool, std::string>;
using HostArgs = std::vector<HostArg>;

// "int", "float", "boolean" or "String"; for log lines and test output.
const char* hostArgTypeName(const HostArg& a);
// The value as text: 100, 100.01, true, "text" (strings quoted).
std::string hostArgText(const HostArg& a);

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls the static method `method` of the bridge class with `args` followed by the host's
    // current activity; the method returns nothing. Main thread only. Returns false when the
    // call could not be made or the host's method failed (the reason is in the log); a failing
    // host never stops the caller.
    virtual bool callStatic(const std::string& method, const HostArgs& args) = 0;
};

// Keeps every call instead of making it; for unit tests of code that talks to the host.
class RecordingHostBridge final : public HostBridge {
public:
    struct Call {
        std::string method;
        HostArgs args;
        // method(type value, ...), e.g. submitScore(int 2, int 100)
        std::string text() const;
    };
    bool callStatic(const std::string& method, const HostArgs& args) override;
    std::vector<Call> calls;
    // The text() of every call so far, then forgets them.
    std::vector<std::string> take();
};

namespace Host {
// The process-wide bridge, or nullptr when there is no host. install(nullptr) removes it.
// Main thread only.
HostBridge* bridge();
void install(std::unique_ptr<HostBridge> bridge);
// Keeps the display from dimming or sleeping while the game runs (the desktop's screen saver is
// held off through SDL when its video subsystem is up). Logged.
void setKeepScreenAwake(bool awake);
bool keepScreenAwake();
} // namespace Host

// Messages from the host to scene objects: (object name, method name, one text argument).
// post() may be called from any thread; the HostSystem delivers the queue in arrival order on
// the main thread at the start of the next frame, through GameObject::sendMessage.
namespace HostMessages {
void post(std::string objectName, std::string method, std::string text);
// Delivers everything queued so far (the HostSystem calls this each frame). Main thread only.
// A message for an object that is not found is logged and dropped.
void deliver();
std::size_t pending();
void clear(); // tests
} // namespace HostMessages

// Engine system that delivers the host's messages at the start of each frame. Add it to the
// engine (first, so messages land before input and updates) wherever a host may send messages.
class HostSystem final : public EngineSystem {
public:
    void beginFrame() override { HostMessages::deliver(); }
};

} // namespace engine
