// Program start-up and the main loop.
#include "app/Program.h"

#include <chrono>
#include <csignal>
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
#include "engine/net/Http.h"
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

// Length of the demo a run without a display plays when no limit is given, in game seconds.
constexpr double kDemoSeconds = 60;
constexpr double kDemoFrameTime = 1.0 / 60;

// The signal that asked the run to end (SIGINT, SIGTERM), or 0.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }

// Ctrl-C and SIGTERM end the frame loop, so the run ends as after its last frame: the components
// hear of the quit, the screenshot and the summary are written. A second signal ends the process
// at once. Installed before SDL starts, which then leaves these signals to us.
void installStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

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

std::unique_ptr<Program> Program::start(const Options& o, int& exitCode, bool demo) {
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
    if (err.empty()) err = engine::HttpOptions::checkSettings();
    if (!err.empty()) return fail(kExitBadInput, err);

    std::string prefsPath = !o.prefsPath.empty() ? o.prefsPath : engine::Settings::getString("prefsPath");
    if (prefsPath.empty()) prefsPath = engine::defaultPreferencesPath();
    if (demo && o.prefsPath.empty()) {
        // The demo's robot player keeps its scores to itself: the player's store is not touched.
        engine::Preferences::install(nullptr);
        engine::Log::debug("demo: preferences kept in memory");
    } else {
        engine::Preferences::install(engine::openPlatformPreferenceStore(prefsPath));
    }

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
    program->demo_ = demo;
    program->engine_ = std::make_unique<engine::Engine>();
    engine::Engine& engine = *program->engine_;
    // Systems in frame order: host messages are delivered, the render system pumps window events,
    // input latches them, the canvas reads the latched pointer; physics steps; the canvas draws
    // after the 3D scene.
    // A window always draws with GL; a headless run draws only when pictures are asked for.
    const bool headless = o.headless || o.render == RenderChoice::Null || !engine::Window::displayAvailable();
    const bool drawHeadless =
        o.render == RenderChoice::GL || (o.render == RenderChoice::Auto && !o.screenshotPath.empty());
    const engine::RenderMode renderMode = !headless   ? engine::RenderMode::Window
                                          : drawHeadless ? engine::RenderMode::Offscreen
                                                         : engine::RenderMode::Null;
    if (renderMode == engine::RenderMode::Null && !o.screenshotPath.empty())
        std::cerr << "gobbledorf: --render null draws nothing; the screenshot will be black\n";
    // Headless frames are only looked at through --screenshot: smooth edges then, speed otherwise.
    engine::RenderOptions renderOptions;
    if (headless && o.screenshotPath.empty()) renderOptions.msaaSamples = 0;
    // Host messages first: those that arrived since the last frame are delivered before anything runs.
    engine.addSystem(std::make_unique<engine::HostSystem>());
    auto render = engine::createRenderSystem(renderMode, o.width, o.height, renderOptions);
    engine::RenderSystem* renderSystem = render.get();
    program->renderSystem_ = renderSystem;
    // A headless screenshot shows the last frame only, so only the last frame is drawn, unless
    // --render gl asks for every frame.
    program->drawLastFrameOnly_ =
        renderSystem->mode() == engine::RenderMode::Offscreen && o.render == RenderChoice::Auto;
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
    // The start-up path loads the game at build index 1: a shorter list would never get there.
    if (std::string listErr = engine::Layout::checkBuildList(buildList, 2); !listErr.empty())
        return fail(kExitBadInput, listErr);
    engine.setSceneSource(engine::Layout::sceneSource(buildList));

    std::string first = !o.firstScene.empty() ? o.firstScene : engine::Settings::getString("firstScene");
    if (std::string loadErr = engine.loadSceneNow(first); !loadErr.empty()) return fail(kExitBadInput, loadErr);
    engine::Log::debug("scene '" + first + "' loaded");
    return program;
}

engine::Window* Program::window() const { return renderSystem_->window(); }

bool Program::running() const {
    const Options& o = options_;
    if (o.frames && frames_ >= *o.frames) return false;
    // elapsed_ is the same sum in double: it ends runs long past where the float clock stalls.
    if (o.seconds && (engine::Time::realtimeSinceStartup() >= *o.seconds - 1e-9 || elapsed_ > *o.seconds + 1.0))
        return false;
    return !engine::Application::quitRequested();
}

void Program::step(float dt) {
    const Options& o = options_;
    if (o.dt) dt = static_cast<float>(*o.dt);
    if (drawLastFrameOnly_) {
        // The same float sum the engine makes, so the frame that reaches the limit is known.
        const float timeAfter = engine::Time::realtimeSinceStartup() + dt;
        lastFrameDrawn_ = (o.frames && frames_ + 1 >= *o.frames) || (o.seconds && timeAfter >= *o.seconds - 1e-9);
        renderSystem_->setDrawing(lastFrameDrawn_);
    }
    engine_->step(dt);
    elapsed_ += dt;
    ++frames_;
}

void Program::drawStoppedFrame() {
    if (!drawLastFrameOnly_ || lastFrameDrawn_ || options_.screenshotPath.empty()) return;
    renderSystem_->setDrawing(true);
    engine_->step(options_.dt ? static_cast<float>(*options_.dt) : 0.0f);
    lastFrameDrawn_ = true;
}

int Program::finish() {
    // Closing the window has told the components already.
    if (!(renderSystem_->window() && renderSystem_->window()->quitSent())) engine_->sendApplicationQuit();
    int code = kExitOk;
    if (!options_.screenshotPath.empty() && !engine::ScreenCapture::writePng(options_.screenshotPath)) {
        std::cerr << "gobbledorf: could not write the screenshot '" << options_.screenshotPath << "'\n";
        code = kExitFailure;
    }
    if (demo_ && code == kExitOk)
        std::cerr << "gobbledorf: the demo's last frame is in " << options_.screenshotPath << "\n";
    if (options_.summary) std::cout << summary().dump() << std::endl;
    return code;
}

int runProgram(const Options& given) {
    g_stopSignal = 0;
    installStopHandlers();
    Options o = given;
    // Without a display and without a limit, a run would play unseen for ever: play a short
    // autoplay demo instead and keep its last frame. Options given on the command line win.
    bool demo = false;
    if (!o.headless && o.render != RenderChoice::Null && !engine::Window::displayAvailable()) {
        demo = !o.frames && !o.seconds;
        if (demo) {
            o.autoplay = true;
            o.summary = true;
            o.seconds = kDemoSeconds;
            if (!o.dt) o.dt = kDemoFrameTime;
            if (o.screenshotPath.empty()) {
                std::filesystem::path folder = engine::userDataFolder();
                if (folder.empty()) folder = std::filesystem::temp_directory_path();
                std::error_code ec;
                std::filesystem::create_directories(folder, ec);
                o.screenshotPath = (folder / "demo.png").string();
            }
            std::cerr << "gobbledorf: no display found; playing a " << kDemoSeconds
                      << " s autoplay demo headless instead, then saving its last frame to " << o.screenshotPath
                      << " (give --frames or --seconds to run otherwise)\n";
        } else {
            std::cerr << "gobbledorf: no display found; running headless\n";
        }
    }

    int code = kExitOk;
    std::unique_ptr<Program> program = Program::start(o, code, demo);
    if (!program) return code;
    // Simulated time: each frame advances by --dt, as fast as the machine goes. Real time:
    // frames follow the clock, paced to the target frame rate.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!g_stopSignal && program->running()) {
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
    if (g_stopSignal) {
        std::cerr << "gobbledorf: stopped by " << (g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM") << "\n";
        // One more frame, drawn, for the screenshot of where the run was stopped.
        program->drawStoppedFrame();
    }
    return program->finish();
}

} // namespace gd
