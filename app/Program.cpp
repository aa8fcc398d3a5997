// Program start-up and the main loop.
#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/Registration.h"

#ifndef GD_CONTENT_DIR
#define GD_CONTENT_DIR "content"
#endif
#ifndef GD_ASSETS_DIR
#define GD_ASSETS_DIR "assets"
#endif

namespace gd {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

void printSummary(engine::Engine& e) {
    nlohmann::json s;
    s["frames"] = engine::Time::frameCount();
    s["seconds"] = engine::Time::realtimeSinceStartup();
    s["scene"] = e.activeScene().name();
    std::cout << s.dump() << std::endl;
}

} // namespace

int runProgram(const Options& o) {
    engine::Log::setEcho(true, o.verbose);
    if (!o.logPath.empty() && !engine::Log::openFile(o.logPath)) {
        std::cerr << "gobbledorf: cannot write the log file '" << o.logPath << "'\n";
        return kExitBadInput;
    }

    engine::Assets::setContentRoot(GD_CONTENT_DIR);
    engine::Assets::setGeneratedRoot(GD_ASSETS_DIR);

    std::vector<std::string> warnings;
    std::string err = engine::Settings::load(engine::Assets::contentRoot() / "settings.json", o.settingsPath, warnings);
    for (auto& w : warnings) std::cerr << "gobbledorf: " << w << "\n";
    if (!err.empty()) {
        std::cerr << "gobbledorf: " << err << "\n";
        return kExitBadInput;
    }

    std::string prefsPath = !o.prefsPath.empty() ? o.prefsPath : engine::Settings::getString("prefsPath");
    if (prefsPath.empty()) prefsPath = engine::defaultPreferencesPath();
    engine::Preferences::install(engine::SqlitePreferenceStore::open(prefsPath));

    engine::Assets::registerCoreLoaders();
    registerGameTypes();

    if (o.seed) engine::Random::seed(*o.seed);

    engine::Engine engine;
    std::vector<std::string> buildList = engine::Settings::getStringList("buildScenes");
    engine.setSceneSource(engine::Layout::sceneSource(buildList));

    std::string first = !o.firstScene.empty() ? o.firstScene : engine::Settings::getString("firstScene");
    if (std::string loadErr = engine.loadSceneNow(first); !loadErr.empty()) {
        std::cerr << "gobbledorf: " << loadErr << "\n";
        return kExitBadInput;
    }
    engine::Log::debug("scene '" + first + "' loaded");

    // Simulated time: each frame advances by --dt, as fast as the machine goes. Real time:
    // frames follow the clock, paced to the target frame rate.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    long long frames = 0;
    for (;;) {
        if (o.frames && frames >= *o.frames) break;
        if (o.seconds && engine::Time::realtimeSinceStartup() >= *o.seconds - 1e-9) break;
        if (engine::Application::quitRequested()) break;
        float dt;
        if (o.dt) {
            dt = static_cast<float>(*o.dt);
        } else {
            int fps = engine::Application::targetFrameRate();
            auto frameBudget = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
            auto next = last + std::chrono::duration_cast<clock::duration>(frameBudget);
            std::this_thread::sleep_until(next);
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine.step(dt);
        ++frames;
    }
    engine.sendApplicationQuit();
    if (o.summary) printSummary(engine);
    return kExitOk;
}

} // namespace gd
