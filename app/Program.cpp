// Program start-up and the main loop.
#include "app/Program.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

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

} // namespace

Program::Program(const Options& options) : options_(options) {}
Program::~Program() = default;

nlohmann::json Program::summary() const {
    nlohmann::json s;
    s["frames"] = engine::Time::frameCount();
    s["seconds"] = engine::Time::realtimeSinceStartup();
    s["scene"] = engine_->activeScene().name();
    if (StatusOfGame* status = StatusOfGame::instance.get()) {
        s["state"] = static_cast<int>(status->_currentState);
        if (auto* launcher = status->_aiGenerationManager.get()) s["eggsLeft"] = launcher->_targetList.size();
    }
    if (ScoreManager* score = ScoreManager::instance.get()) s["score"] = score->_currentScore;
    s["best"] = engine::Preferences::getInt("DB_BestScore", 0);
    s["birdsThrown"] = PlayStats::birdsThrown;
    s["flicks"] = PlayStats::flicks;
    s["games"] = PlayStats::games;
    return s;
}

std::unique_ptr<Program> Program::start(const Options& o, int& exitCode) {
    exitCode = kExitOk;
    auto fail = [&exitCode](int code, const std::string& line) {
        std::cerr << "gobbledorf: " << line << "\n";
        exitCode = code;
        return std::unique_ptr<Program>();
    };
    engine::Log::setEcho(true, o.verbose);
    if (!o.logPath.empty() && !engine::Log::openFile(o.logPath))
        return fail(kExitBadInput, "cannot write the log file '" + o.logPath + "'");

    engine::Assets::setContentRoot(GD_CONTENT_DIR);
    engine::Assets::setGeneratedRoot(GD_ASSETS_DIR);

    std::vector<std::string> warnings;
    std::string err = engine::Settings::load(engine::Assets::contentRoot() / "settings.json", o.settingsPath, warnings);
    for (auto& w : warnings) std::cerr << "gobbledorf: " << w << "\n";
    if (!err.empty()) return fail(kExitBadInput, err);

    std::string prefsPath = !o.prefsPath.empty() ? o.prefsPath : engine::Settings::getString("prefsPath");
    if (prefsPath.empty()) prefsPath = engine::defaultPreferencesPath();
    engine::Preferences::install(engine::openPlatformPreferenceStore(prefsPath));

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

    std::unique_ptr<Program> program(new Program(o));
    program->engine_ = std::make_unique<engine::Engine>();
    engine::Engine& engine = *program->engine_;
    // Systems in frame order: host messages are delivered, the render system pumps window events,
    // input latches them, the canvas reads the latched pointer; physics steps; the canvas draws
    // after the 3D scene.
    bool headless = o.headless;
    if (!headless && !engine::Window::displayAvailable()) {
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
    program->renderSystem_ = render.get();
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
        player->addComponent<AutoPlayer>();
        player->dontDestroyOnLoad();
    }
    std::vector<std::string> buildList = engine::Settings::getStringList("buildScenes");
    engine.setSceneSource(engine::Layout::sceneSource(buildList));

    std::string first = !o.firstScene.empty() ? o.firstScene : engine::Settings::getString("firstScene");
    if (std::string loadErr = engine.loadSceneNow(first); !loadErr.empty()) return fail(kExitBadInput, loadErr);
    engine::Log::debug("scene '" + first + "' loaded");
    return program;
}

bool Program::running() const {
    if (options_.frames && frames_ >= *options_.frames) return false;
    if (options_.seconds && engine::Time::realtimeSinceStartup() >= *options_.seconds - 1e-9) return false;
    return !engine::Application::quitRequested();
}

void Program::step(float dt) {
    engine_->step(options_.dt ? static_cast<float>(*options_.dt) : dt);
    ++frames_;
}

int Program::finish() {
    // Closing the window has told the components already.
    if (!(renderSystem_->window() && renderSystem_->window()->quitSent())) engine_->sendApplicationQuit();
    int code = kExitOk;
    if (!options_.screenshotPath.empty() && !engine::ScreenCapture::writePng(options_.screenshotPath)) {
        std::cerr << "gobbledorf: could not write the screenshot '" << options_.screenshotPath << "'\n";
        code = kExitFailure;
    }
    if (options_.summary) std::cout << summary().dump() << std::endl;
    return code;
}

int runProgram(const Options& o) {
    int code = kExitOk;
    std::unique_ptr<Program> program = Program::start(o, code);
    if (!program) return code;
    // Simulated time: each frame advances by --dt, as fast as the machine goes. Real time:
    // frames follow the clock, paced to the target frame rate.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (program->running()) {
        float dt = 0;
        if (!o.dt) {
            int fps = engine::Application::targetFrameRate();
            auto frameBudget = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
            auto next = last + std::chrono::duration_cast<clock::duration>(frameBudget);
            std::this_thread::sleep_until(next);
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        program->step(dt);
    }
    return program->finish();
}

} // namespace gd
