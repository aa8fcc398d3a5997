// Program start-up and the main loop.
#include "app/Program.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "framework/services/DesktopInterfaceHandler.h"
#include "game/Registration.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/birds/AIGenerationManager.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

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

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

void printSummary(engine::Engine& e) {
    nlohmann::json s;
    s["frames"] = engine::Time::frameCount();
    s["seconds"] = engine::Time::realtimeSinceStartup();
    s["scene"] = e.activeScene().name();
    if (StatusOfGame* status = StatusOfGame::instance.get()) {
        s["state"] = static_cast<int>(status->_currentState);
        if (auto* launcher = status->_aiGenerationManager.get()) s["eggsLeft"] = launcher->_targetList.size();
    }
    if (ScoreManager* score = ScoreManager::instance.get()) s["score"] = score->_currentScore;
    s["best"] = engine::Preferences::getInt("DB_BestScore", 0);
    s["birdsThrown"] = PlayStats::birdsThrown;
    s["flicks"] = PlayStats::flicks;
    s["games"] = PlayStats::games;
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
    engine::registerAnimationTypes();
    engine::registerPhysicsTypes();
    engine::registerRenderTypes();
    engine::registerAudioTypes();
    engine::registerUITypes();
    registerGameTypes();
    // On the desktop the host requests are answered by local stand-ins (ads, video, leaderboard).
    installDesktopVariant();
    // Unattended runs close the stand-in ad cards by themselves.
    if (o.autoplay && engine::Settings::getFloat("adStandInAutoClose") <= 0) engine::Settings::set("adStandInAutoClose", 0.5);

    if (o.seed) engine::Random::seed(*o.seed);
    PlayStats::reset();

    engine::Engine engine;
    // Systems in frame order: host messages are delivered, the render system pumps window events,
    // input latches them, the canvas reads the latched pointer; physics steps; the canvas draws
    // after the 3D scene.
    bool headless = o.headless;
    if (!headless && !hasDisplay()) {
        std::cerr << "gobbledorf: no display found; running headless\n";
        headless = true;
    }
    // Headless frames are only looked at through --screenshot: smooth edges then, speed otherwise.
    engine::RenderOptions renderOptions;
    if (headless && o.screenshotPath.empty()) renderOptions.msaaSamples = 0;
    // Host messages first: those that arrived since the last frame are delivered before anything runs.
    engine.addSystem(std::make_unique<engine::HostSystem>());
    auto render = engine::createRenderSystem(headless ? engine::RenderMode::Offscreen : engine::RenderMode::Window,
                                             o.width, o.height, renderOptions);
    engine::RenderSystem* renderSystem = render.get();
    engine.addSystem(std::move(render));
    if (engine::Window* w = renderSystem->window()) w->setEventListener(&engine::Input::handleSdlEvent);
    engine::Input::setScreenSize(renderSystem->width(), renderSystem->height());
    engine.addSystem(std::make_unique<engine::InputSystem>());
    engine.addSystem(std::make_unique<engine::UISystem>());
    engine::PhysicsWorld::install(engine);
    engine.addSystem(engine::AudioSystem::open({.useDefaultDevice = !headless, .useOpenAL = true}));
    if (o.autoplay) {
        engine::GameObject* player = engine.createGameObject("AutoPlayer");
        player->addComponent<AutoPlayer>()->setSkill(o.autoplaySkill);
        player->dontDestroyOnLoad();
    }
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
    // Closing the window has told the components already.
    if (!(renderSystem->window() && renderSystem->window()->quitSent())) engine.sendApplicationQuit();
    int code = kExitOk;
    if (!o.screenshotPath.empty() && !engine::ScreenCapture::writePng(o.screenshotPath)) {
        std::cerr << "gobbledorf: could not write the screenshot '" << o.screenshotPath << "'\n";
        code = kExitFailure;
    }
    if (o.summary) printSummary(engine);
    return code;
}

} // namespace gd
