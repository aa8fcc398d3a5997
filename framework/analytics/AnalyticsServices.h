// The analytics and attribution services the game reports to (Firebase, Singular, Adjust), as
// small interfaces. A device build installs clients over the vendors' libraries; the desktop
// uses the stand-ins of ServiceStandIns.h, which log each call and keep it in an events file.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gd {

class FirebaseService {
public:
    virtual ~FirebaseService() = default;
    virtual void logEvent(const std::string& name) = 0;
    // Completes later, possibly on another thread, with whether analytics is available. The
    // call-back must be safe to run on any thread.
    virtual void checkAndFixDependencies(std::function<void(bool available)> done) = 0;
};

class SingularService {
public:
    virtual ~SingularService() = default;
    virtual void initialize() = 0; // credentials are the client's own settings
    virtual void sendEvent(const std::string& name) = 0;
    virtual bool isInitialized() const = 0;
};

class AdjustService {
public:
    virtual ~AdjustService() = default;
    virtual void start(const std::string& appToken, bool sandbox) = 0;
    virtual void trackEvent(const std::string& eventToken) = 0;
};

namespace AnalyticsServices {
// The installed clients; the desktop stand-ins until others are installed. Main thread,
// except that FirebaseService::logEvent may be called from the dependency check's thread.
FirebaseService& firebase();
SingularService& singular();
AdjustService& adjust();
// Replaces the clients (owned from then on); nullptr puts the stand-in back.
void install(std::unique_ptr<FirebaseService> f, std::unique_ptr<SingularService> s, std::unique_ptr<AdjustService> a);
} // namespace AnalyticsServices

} // namespace gd
