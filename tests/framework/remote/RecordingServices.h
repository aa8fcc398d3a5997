// Test fixture for the remote-configuration tests: the test context with its preference
// store, settings that point at a loopback document store, a scene source that only records the
// scenes loaded, recording analytics services and a private user data folder (gdtest::DataHome).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RestStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/prefs/Preferences.h"
#include "framework/ads/AdsTypes.h"
#include "framework/analytics/AnalyticsServices.h"
#include "framework/analytics/AnalyticsTypes.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/remote/PostURL.h"
#include "framework/social/SocialTypes.h"
#include "tests/support/Environment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace gdtest {

// Every service call as "Service op value", in order; safe from any thread.
struct ServiceLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    void add(std::string s) {
        std::lock_guard l(mutex);
        calls.push_back(std::move(s));
    }
    std::vector<std::string> take() {
        std::lock_guard l(mutex);
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
};

class RecordingFirebase final : public gd::FirebaseService {
public:
    explicit RecordingFirebase(std::shared_ptr<ServiceLog> log) : log_(std::move(log)) {}
    void logEvent(const std::string& name) override { log_->add("Firebase " + name); }
    void checkAndFixDependencies(std::function<void(bool)> done) override {
        log_->add("Firebase check");
        std::thread t([done] { done(available); }); // another thread, as the real library
        t.join();
    }
    static inline bool available = true;

private:
    std::shared_ptr<ServiceLog> log_;
};

class RecordingSingular final : public gd::SingularService {
public:
    explicit RecordingSingular(std::shared_ptr<ServiceLog> log) : log_(std::move(log)) {}
    void initialize() override {
        initialized_ = true;
        log_->add("Singular init");
    }
    void sendEvent(const std::string& name) override { log_->add("Singular " + name); }
    bool isInitialized() const override { return initialized_; }

private:
    std::shared_ptr<ServiceLog> log_;
    bool initialized_ = false;
};

class RecordingAdjust final : public gd::AdjustService {
public:
    explicit RecordingAdjust(std::shared_ptr<ServiceLog> log) : log_(std::move(log)) {}
    void start(const std::string& token, bool sandbox) override {
        log_->add("Adjust start " + token + (sandbox ? " sandbox" : " production"));
    }
    void trackEvent(const std::string& token) override { log_->add("Adjust " + token); }

private:
    std::shared_ptr<ServiceLog> log_;
};

class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataHome_.emplace(dataDir_);
        gd::PostURL::setDeviceIdSource({});
        services = std::make_shared<ServiceLog>();
        RecordingFirebase::available = true;
        gd::AnalyticsServices::install(std::make_unique<RecordingFirebase>(services),
                                       std::make_unique<RecordingSingular>(services),
                                       std::make_unique<RecordingAdjust>(services));
        // No systems; the handler's process state is reset with every engine.
        ctx_.emplace(ContextOptions{.registerTypes =
                                        [] {
                                            gd::registerAdsTypes();
                                            gd::registerAnalyticsTypes();
                                            gd::registerSocialTypes();
                                        },
                                    .reset = gd::ExternalInterfaceHandler::resetProcessState});
        configure("", "", "");
        recordScenes();
    }
    void TearDown() override {
        ctx_.reset();
        engine::Http::waitIdle(std::chrono::seconds(20));
        gd::AnalyticsServices::install(nullptr, nullptr, nullptr);
        gd::PostURL::setDeviceIdSource({});
        engine::Clock::setSource({});
        dataHome_.reset();
    }

    // The document addresses (empty: feature off) and short time-outs.
    void configure(const std::string& adStatus, const std::string& deviceBase, const std::string& serverDoc) {
        engine::Settings::reset({{"adStatusUrl", adStatus},
                                 {"deviceStatusBaseUrl", deviceBase},
                                 {"serverDataUrl", serverDoc},
                                 {"httpConnectTimeoutSeconds", 1.0},
                                 {"httpTotalTimeoutSeconds", 1.0},
                                 {"httpMaxBodyBytes", 1048576},
                                 {"httpMaxRedirects", 3},
                                 {"storeAppDetailsUrl", "https://play.google.com/store/apps/details"},
                                 {"packageId", "com.korvangames.gobbledorf"}});
    }

    // A new process start: a new engine (the preference store and user data folder remain).
    void newEngine() {
        ctx_->restart();
        recordScenes();
    }

    engine::Engine& e() { return ctx_->engine(); }

    // Steps frames, letting requests finish between them, until `done` holds or `frames` pass.
    bool stepUntil(const std::function<bool()>& done, int frames = 40) {
        return ctx_->stepUntil(
            [&done] {
                if (done()) return true;
                engine::Http::waitIdle(std::chrono::seconds(20));
                return false;
            },
            frames);
    }
    // Steps until no request is in flight and a few frames have passed with none.
    void settle() {
        int quiet = 0;
        for (int i = 0; i < 60 && quiet < 3; ++i) {
            engine::Http::waitIdle(std::chrono::seconds(20));
            ctx_->step();
            quiet = engine::Http::inFlight() == 0 ? quiet + 1 : 0;
        }
    }
    bool gameSceneLoaded() const {
        for (auto& n : loaded)
            if (n == "Gobbledorf") return true;
        return false;
    }

    std::shared_ptr<ServiceLog> services;
    std::vector<std::string> loaded;
    TempFolder dataFolder_; // the user data folder
    const std::filesystem::path dataDir_ = dataFolder_.path();
    std::optional<gdtest::DataHome> dataHome_;

private:
    // A scene source that only records the scenes loaded.
    void recordScenes() {
        loaded.clear();
        engine::SceneSource src;
        src.buildList = {"Loading", "Gobbledorf"};
        src.load = [this](const std::string& name, engine::Scene&) {
            loaded.push_back(name);
            return std::string();
        };
        e().setSceneSource(src);
    }

    std::optional<TestContext> ctx_; // made in SetUp, once the user data folder is set
};

} // namespace gdtest
