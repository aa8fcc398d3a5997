// Desktop stand-ins for the analytics and attribution services, and the service slots.
#include "framework/analytics/ServiceStandIns.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/BackgroundTask.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"

namespace gd {

namespace ServiceEvents {

namespace {
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

std::string isoTime() {
    std::time_t t = std::chrono::system_clock::to_time_t(engine::Clock::now());
    std::tm tm{};
    // append calls this before it takes its lock, so the time is converted into a local struct;
    // gmtime would use a buffer shared between threads. The result is in UTC, which the Z in the
    // format states.
    gmtime_r(&t, &tm);
    // With a four-digit year the text takes 20 characters and a terminator, so it fits.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
} // namespace

std::string path() {
    std::string folder = engine::userDataFolder();
    return folder.empty() ? std::string() : folder + "/service-events.jsonl";
}

void append(const std::string& service, const std::string& operation, const std::string& value) {
    nlohmann::json line = {{"time", isoTime()}, {"service", service}, {"operation", operation}, {"value", value}};
    std::string text = engine::Json::dump(line);
    // Held to the end of the function: it keeps lines from different threads from mixing and also
    // guards the warned flag.
    std::lock_guard lock(fileMutex());
    static bool warned = false;
    std::string file = path();
    bool written = false;
    if (!file.empty()) {
        std::error_code ec;
        // The error_code form reports failure without throwing. The code is not examined, because
        // a missing folder shows up as a file that does not open.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        std::ofstream out(file, std::ios::app | std::ios::binary);
        if (out) {
            out << text << '\n';
            written = static_cast<bool>(out);
        }
    }
    if (!written && !warned) {
        warned = true;
        engine::Log::warning("service events file '" + file + "' cannot be written; events are only logged");
    }
}

} // namespace ServiceEvents

void StandInFirebase::logEvent(const std::string& name) {
    engine::Log::debug("Firebase (stand-in): log event " + name);
    ServiceEvents::append("Firebase", "logEvent", name);
}

void StandInFirebase::checkAndFixDependencies(std::function<void(bool)> done) {
    engine::Log::debug("Firebase (stand-in): check dependencies");
    ServiceEvents::append("Firebase", "checkAndFixDependencies", "");
    auto answer = [done = std::move(done)] {
        if (done) done(true);
    };
    if (engine::Engine::hasCurrent())
        engine::Engine::current().runInBackground(std::move(answer));
    else
        engine::BackgroundTask(std::move(answer)).join();
}

void StandInSingular::initialize() {
    initialized_ = true;
    engine::Log::debug("Singular (stand-in): initialise");
    ServiceEvents::append("Singular", "initialize", "");
}

void StandInSingular::sendEvent(const std::string& name) {
    engine::Log::debug("Singular (stand-in): send event " + name);
    ServiceEvents::append("Singular", "sendEvent", name);
}

void StandInAdjust::start(const std::string& appToken, bool sandbox) {
    std::string env = sandbox ? "sandbox" : "production";
    engine::Log::debug("Adjust (stand-in): start app " + appToken + " in " + env);
    // The token and the environment share the one value field with a space between them, so token
    // "abc" in the sandbox is recorded as "abc sandbox".
    ServiceEvents::append("Adjust", "start", appToken + " " + env);
}

void StandInAdjust::trackEvent(const std::string& eventToken) {
    engine::Log::debug("Adjust (stand-in): track event " + eventToken);
    ServiceEvents::append("Adjust", "trackEvent", eventToken);
}

namespace AnalyticsServices {

namespace {
struct Slots {
    std::unique_ptr<FirebaseService> firebase = std::make_unique<StandInFirebase>();
    std::unique_ptr<SingularService> singular = std::make_unique<StandInSingular>();
    std::unique_ptr<AdjustService> adjust = std::make_unique<StandInAdjust>();
};
Slots& slots() {
    // Built on the first call, so a service can be asked for at any point of start-up.
    static Slots s;
    return s;
}
} // namespace

FirebaseService& firebase() { return *slots().firebase; }
SingularService& singular() { return *slots().singular; }
AdjustService& adjust() { return *slots().adjust; }

void install(std::unique_ptr<FirebaseService> f, std::unique_ptr<SingularService> s, std::unique_ptr<AdjustService> a) {
    slots().firebase = f ? std::move(f) : std::make_unique<StandInFirebase>();
    slots().singular = s ? std::move(s) : std::make_unique<StandInSingular>();
    slots().adjust = a ? std::move(a) : std::make_unique<StandInAdjust>();
}

} // namespace AnalyticsServices

} // namespace gd
