// Desktop stand-ins for the analytics and attribution services: every call writes one log line
// naming the service and the event, and appends one JSON line {"time","service","operation",
// "value"} to the events file (service-events.jsonl in the user's data folder), so a person can
// see what a device build would send. Nothing leaves the machine.
#pragma once

#include <mutex>
#include <string>

#include "framework/analytics/AnalyticsServices.h"

namespace gd {

namespace ServiceEvents {
// userDataFolder()/service-events.jsonl, or empty when there is no user data folder.
std::string path();
// Appends one line (thread-safe); a file that cannot be written is said once in the log.
void append(const std::string& service, const std::string& operation, const std::string& value);
} // namespace ServiceEvents

class StandInFirebase final : public FirebaseService {
public:
    void logEvent(const std::string& name) override;
    // Answers "available" from a background task (a worker thread on the desktop), as the real
    // library does. The task belongs to the engine that asked and ends with it; asked with no
    // engine running, it has answered before the call returns.
    void checkAndFixDependencies(std::function<void(bool available)> done) override;
};

class StandInSingular final : public SingularService {
public:
    void initialize() override;
    void sendEvent(const std::string& name) override;
    bool isInitialized() const override { return initialized_; }

private:
    bool initialized_ = false;
};

class StandInAdjust final : public AdjustService {
public:
    void start(const std::string& appToken, bool sandbox) override;
    void trackEvent(const std::string& eventToken) override;
};

} // namespace gd
