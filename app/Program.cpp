// Program start-up and the main loop.
#include "app/Program.h"
#include "app/Platform.h"
#include "app/PlayReport.h"
#include "framework/replay/Replay.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"
#include "engine/runtime/Systems.h"
#include "engine/ui/TextRaster.h"
#ifdef GD_DEV_OVERLAY
#include "engine/overlay/DevOverlay.h"
#endif
#include "engine/ui/Overlay.h"
#include "engine/ui/UITypes.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "framework/online/OnlineClient.h"
#include "framework/online/RankedPlay.h"
#include "framework/remote/DeviceIdentifier.h"
#include "framework/remote/ServerAddress.h"
#include "framework/session/GameSession.h"
#include "game/GameTypes.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/birds/AIGenerationFrequency.h"
#include "game/birds/AIGenerationManager.h"
#include "game/screens/MyHomeScreenManager.h"
#include "game/session/GameStates.h"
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
constexpr int kExitNotVerified = 3;

#ifndef GD_VERSION
#define GD_VERSION "0"
#endif

// The game scene a run of online play starts in, and how long its home screen may take to
// settle before the play press (frames at the standard step).
constexpr const char* kRunScene = "Gobbledorf";
constexpr int kMaxSettleFrames = 180;
// How long the end of the program waits for a run's submission to go out.
constexpr std::chrono::milliseconds kFlushTime{3000};

// Length of the demo a run without a display plays when no limit is given, in game seconds.
constexpr double kDemoSeconds = 60;
constexpr double kDemoFrameTime = 1.0 / 60;
constexpr int kMaxFramesPerSecond = 60;

// Points the asset roots at the game's data: beside the installed program (GD_DATA_FROM_PROGRAM,
// relative to the program's folder) when the content is there, else the source and build trees
// this program was built from. The browser build packs both at fixed places. Installed data that
// brings its own fonts (the Windows game's fonts/) draws its texts with them.
void useGameData() {
    std::filesystem::path content = GD_CONTENT_DIR, assets = GD_ASSETS_DIR;
#ifdef GD_DATA_FROM_PROGRAM
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path installed = engine::Files::fromUtf8(base) / GD_DATA_FROM_PROGRAM;
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::is_regular_file(installed / "content" / "settings.json", ec)) {
            content = (installed / "content").lexically_normal();
            assets = (installed / "assets").lexically_normal();
        }
        const std::filesystem::path fonts = (installed / "fonts").lexically_normal();
        if (std::filesystem::is_regular_file(fonts / "DejaVuSans.ttf", ec))
            engine::TextRaster::setFontFiles(fonts / "DejaVuSans.ttf", fonts / "DejaVuSans-Bold.ttf");
    }
#endif
    engine::Assets::setContentRoot(content);
    engine::Assets::setGeneratedRoot(assets);
    engine::Log::debug("data: content from " + engine::Files::utf8(content) + ", generated assets from " +
                       engine::Files::utf8(assets));
}

// The score of the game at the end of the run, if a game scene is loaded.
std::optional<long long> currentScore() {
    if (ScoreManager* score = ScoreManager::instance.get()) return score->GetScore();
    return std::nullopt;
}

// Wall-clock date of a recorded run: its start plus the simulated time, so that a replay sees the
// same dates (the daily free video, leaderboard entries) as the run it came from.
void useRecordedClock(std::int64_t startMs) {
    engine::Clock::setSource([startMs] {
        auto start = engine::Clock::TimePoint(std::chrono::milliseconds(startMs));
        float t = engine::Engine::hasCurrent() ? engine::Time::realtimeSinceStartup() : 0.0f;
        return start + std::chrono::duration_cast<engine::Clock::TimePoint::duration>(std::chrono::duration<double>(t));
    });
}

// Takes the ranked run of --run-ticket (the server's reply to POST /v1/runs with the player's id
// added): its seed and screen size for the run, its ids for the replay. The step stays the
// recording's (the standard step unless --dt), which the server checks.
std::string applyRunTicket(Options& o) {
    std::string err;
    std::optional<nlohmann::json> doc = engine::Json::readFile(o.runTicketPath, err, 64 * 1024);
    if (!doc) return "--run-ticket: " + err;
    const std::string label = "--run-ticket " + o.runTicketPath + ": ";
    auto hex16 = [](const nlohmann::json& v) {
        if (!v.is_string()) return false;
        const std::string t = v.get<std::string>();
        return t.size() == 16 &&
               std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    };
    if (!doc->is_object()) return label + "not a JSON object";
    const nlohmann::json& j = *doc;
    if (!hex16(j.value("runId", nlohmann::json()))) return label + "\"runId\" is not 16 hex digits";
    if (!hex16(j.value("playerId", nlohmann::json()))) return label + "\"playerId\" is not 16 hex digits";
    unsigned long long seed = 0;
    const nlohmann::json seedText = j.value("seed", nlohmann::json());
    const std::string seedString = seedText.is_string() ? seedText.get<std::string>() : "";
    auto [end, ec] = std::from_chars(seedString.data(), seedString.data() + seedString.size(), seed);
    if (seedString.empty() || ec != std::errc() || end != seedString.data() + seedString.size())
        return label + "\"seed\" is not a whole number in a string";
    const nlohmann::json width = j.value("width", nlohmann::json()), height = j.value("height", nlohmann::json());
    if (!width.is_number_integer() || !height.is_number_integer() || width.get<long long>() < 16 ||
        height.get<long long>() < 16 || width.get<long long>() > 16384 || height.get<long long>() > 16384)
        return label + "\"width\" and \"height\" must be whole numbers from 16 to 16384";
    const nlohmann::json challenge = j.value("challenge", nlohmann::json());
    if (!challenge.is_null() && !challenge.is_string()) return label + "\"challenge\" is not a day or null";
    o.seed = seed;
    o.width = width.get<int>();
    o.height = height.get<int>();
    o.sizeGiven = true;
    o.runId = j["runId"].get<std::string>();
    o.runPlayer = j["playerId"].get<std::string>();
    o.runChallenge = challenge.is_string() ? challenge.get<std::string>() : "";
    return "";
}

} // namespace

Program::Program(const Options& options) : options_(options) {}
Program::~Program() {
    // The client and the screens' question outlive nothing of this program.
    if (OnlineClient::instance()) {
        RankedPlay::setStarter({});
        OnlineClient::install(nullptr);
    }
}

nlohmann::json Program::summary() const {
    nlohmann::json s;
    s["frames"] = framesBefore_ + engine::Time::frameCount();
    s["seconds"] = secondsBefore_ + engine::Time::realtimeSinceStartup();
    s["scene"] = engine_->activeScene().name();
    if (StatusOfGame* status = StatusOfGame::instance.get()) {
        s["state"] = static_cast<int>(status->currentState());
        if (auto* launcher = status->_aiGenerationManager.get()) s["eggsLeft"] = launcher->_targetList.size();
    }
    if (ScoreManager* score = ScoreManager::instance.get()) s["score"] = score->GetScore();
    s["best"] = engine::Preferences::getInt(ScoreManager::kBestScoreKey, 0);
    s["birdsThrown"] = PlayStats::current().birdsThrown;
    s["flicks"] = PlayStats::current().flicks;
    s["games"] = gamesEnded_;
    return s;
}

std::unique_ptr<Program> Program::start(const Options& o, int& exitCode, bool demo, std::optional<Replay> replay) {
    exitCode = kExitOk;
    auto fail = [&exitCode](int code, const std::string& line) {
        std::cerr << "gobbledorf: " << line << "\n";
        exitCode = code;
        return std::unique_ptr<Program>();
    };
    std::unique_ptr<Program> program(new Program(o));
    Program& p = *program;
    p.demo_ = demo;
    p.replay_ = std::move(replay);
    const bool headless = o.headless || o.render == RenderChoice::Null || !engine::Window::displayAvailable();
    const bool recording = !o.recordPath.empty();
    const bool autoplayEffects = o.autoplay || (p.replay_ && p.replay_->autoplay);

    engine::Log::setEcho(true, o.verbose);
    if (!o.logPath.empty() && !engine::Log::openFile(o.logPath))
        return fail(kExitBadInput, "cannot write the log file '" + engine::Json::briefPath(o.logPath) + "'");

    useGameData();

    std::vector<std::string> warnings;
    std::string err = engine::Settings::load(engine::Assets::contentRoot() / "settings.json",
                                             engine::Files::fromUtf8(o.settingsPath), warnings);
    for (auto& w : warnings) std::cerr << "gobbledorf: " << w << "\n";
    if (err.empty()) err = engine::HttpOptions::checkSettings();
    if (!err.empty()) return fail(kExitBadInput, err);

    std::vector<AIGenerationTimeSets> levelRows;
    if (std::string levelErr = levelTableSetting(levelRows); !levelErr.empty()) return fail(kExitBadInput, levelErr);
    if (!o.statsPath.empty() && !p.report_.open(o.statsPath))
        return fail(kExitBadInput, "cannot write the stats file '" + engine::Json::briefPath(o.statsPath) + "'");

    // The digest covers the settings as loaded: what the program changes below follows from the
    // replay's own lines (autoplay), so a replay's digest does not depend on them.
    // Online play needs no server for a recording, a replay or the demo.
    const bool online = !recording && !p.replay_ && !demo && !ServerAddress::base().empty();
    const std::string digest = recording || p.replay_ || online
                                   ? contentDigest(engine::Assets::contentRoot(), engine::Settings::all())
                                   : std::string();
    p.digest_ = digest;
    // Unattended runs close the stand-in ad cards by themselves.
    if (autoplayEffects && engine::Settings::getFloat("adStandInAutoClose") <= 0)
        engine::Settings::set("adStandInAutoClose", 0.5);

    // Recorded and replayed runs start from fresh preferences, so that a replay does not depend
    // on what the recording machine had stored; a replay that names preferences starts as an
    // install opened before (its first super flick granted) holding just those.
    if (recording || p.replay_) {
        engine::Preferences::reset();
        if (p.replay_ && !p.replay_->prefs.empty()) {
            engine::Preferences::setInt("firstOpen", 1);
            for (const ReplayPref& pref : p.replay_->prefs) engine::Preferences::setInt(pref.key, pref.value);
        }
    } else if (demo && o.prefsPath.empty()) {
        // The demo's robot player keeps its scores to itself: the player's store is not touched.
        engine::Preferences::install(nullptr);
        engine::Log::debug("demo: preferences kept in memory");
    } else {
        std::string prefsPath = !o.prefsPath.empty() ? o.prefsPath : engine::Settings::getString("prefsPath");
        if (prefsPath.empty()) prefsPath = engine::defaultPreferencesPath();
        engine::Preferences::install(engine::openPlatformPreferenceStore(prefsPath));
    }

    registerAllTypes();
    // On the desktop the host requests are answered by local stand-ins (ads, video, leaderboard).
    installDesktopVariant();
    if (online) {
        OnlineClient::Config config;
        config.baseUrl = ServerAddress::base();
        const std::string folder = engine::userDataFolder();
        if (folder.empty())
            engine::Log::warning("online: no user data folder; runs that cannot be sent are kept in memory only");
        config.dataFolder = folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / "online";
        config.deviceId = DeviceIdentifier::get();
        config.program = GD_VERSION;
        config.content = digest;
        OnlineClient::install(std::make_unique<OnlineClient>(std::move(config)));
        RankedPlay::setStarter([&p](std::optional<RunKind> kind) { return p.startInstead(kind); });
        engine::Log::debug("online: playing against " + ServerAddress::base());
    }

    Options& opts = p.options_; // the seed may be chosen here for a recording
    Replay& record = p.record_;
    if (recording || p.replay_) {
        if (p.replay_) {
            if (p.replay_->program != GD_VERSION)
                return fail(kExitNotVerified, "replay does not verify: it was recorded by version " +
                                                  p.replay_->program + ", this is " + GD_VERSION);
            if (p.replay_->contentDigest != digest)
                return fail(kExitNotVerified, "replay does not verify: it was recorded with other content or settings");
            // A layout given by path is outside the digest: a verifier plays only the game's own scenes.
            if (o.verify && !isContentScene(engine::Assets::contentRoot(), p.replay_->firstScene))
                return fail(kExitNotVerified, "replay does not verify: its first scene '" +
                                                  engine::Json::brief(std::string_view(p.replay_->firstScene)) +
                                                  "' is not a scene of the game's content");
            useRecordedClock(p.replay_->clockStartMs);
        }
        // Recording a replay while playing one back writes what it applied: the same run again.
        record.program = GD_VERSION;
        record.contentDigest = digest;
        record.seed = opts.seed ? *opts.seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
        record.step = static_cast<float>(opts.dt.value_or(1.0 / 60.0));
        record.autoplay = autoplayEffects;
        if (p.replay_) {
            record.player = p.replay_->player;
            record.run = p.replay_->run;
            record.challenge = p.replay_->challenge;
            record.prefs = p.replay_->prefs;
        } else {
            record.player = o.runPlayer;
            record.run = o.runId;
            record.challenge = o.runChallenge;
        }
        record.clockStartMs = p.replay_ ? p.replay_->clockStartMs
                                        : std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count();
        opts.seed = record.seed;
        if (!p.replay_) useRecordedClock(record.clockStartMs);
    }
    // Unattended runs play on when the window loses focus.
    if (autoplayEffects) engine::Settings::set("pauseWhenAway", false);

    if (opts.seed) engine::Random::seed(*opts.seed);

    p.engine_ = std::make_unique<engine::Engine>();
    p.countGames();
    engine::Engine& engine = *p.engine_;
    // A window always draws with GL; a headless run draws only when pictures are asked for.
    const bool drawHeadless =
        o.render == RenderChoice::GL || (o.render == RenderChoice::Auto && !o.screenshotPath.empty());
    const engine::RenderMode renderMode = !headless      ? engine::RenderMode::Window
                                          : drawHeadless ? engine::RenderMode::Offscreen
                                                         : engine::RenderMode::Null;
    if (renderMode == engine::RenderMode::Null && !o.screenshotPath.empty())
        std::cerr << "gobbledorf: --render null draws nothing; the screenshot will be black\n";
    engine::SystemOptions systemOptions;
    systemOptions.render = renderMode;
    systemOptions.width = o.width;
    systemOptions.height = o.height;
    // Headless frames are only looked at through --screenshot: smooth edges then, speed otherwise.
    if (headless && o.screenshotPath.empty()) systemOptions.renderOptions.msaaSamples = 0;
    // The screenshot at exit reads the last frame after it was shown.
    systemOptions.renderOptions.keepLastFrame = !o.screenshotPath.empty();
    systemOptions.audio = {.useDefaultDevice = !headless, .useOpenAL = true};
    // The systems in frame order (engine/runtime/Systems.h says why that order).
    engine::RenderSystem* renderSystem = engine::addSystems(engine, systemOptions).render;
    if (o.safeArea) engine::Screen::setSafeArea(*o.safeArea);
    p.renderSystem_ = renderSystem;
    // A headless screenshot shows the last frame only, so only the last frame is drawn, unless
    // --render gl asks for every frame.
    p.drawLastFrameOnly_ = renderSystem->mode() == engine::RenderMode::Offscreen && o.render == RenderChoice::Auto;
    if (p.replay_) engine::Input::startPlayback(p.replay_->events);
    if (recording) {
        record.width = p.recordedWidth_ = renderSystem->width();
        record.height = p.recordedHeight_ = renderSystem->height();
        engine::Input::setRecorder([&record](const engine::InputEvent& e) { record.events.push_back(e); });
    }
#ifdef GD_DEV_OVERLAY
    // Last, so that it draws over everything else of the frame.
    engine::Window* window = renderSystem->window();
    if (window && !window->offscreen()) {
        auto overlay = std::make_unique<engine::DevOverlay>(*window);
        overlay->setReadOnly(recording);
        engine::DevOverlay* ov = overlay.get();
        window->setEventListener([ov](const SDL_Event& e) {
            if (!ov->handleEvent(e)) engine::Input::handleSdlEvent(e);
        });
        engine.addSystem(std::move(overlay));
    }
#endif
    if (o.autoplay) p.addAutoPlayer(opts.seed.value_or(0));
    p.buildList_ = engine::Settings::getStringList("buildScenes");
    // The start-up path loads the game at build index 1: a shorter list would never get there.
    if (std::string listErr = engine::Layout::checkBuildList(p.buildList_, 2); !listErr.empty())
        return fail(kExitBadInput, listErr);
    engine.setSceneSource(engine::Layout::sceneSource(p.buildList_));

    std::string first = !o.firstScene.empty() ? o.firstScene : engine::Settings::getString("firstScene");
    record.firstScene = first;
    if (std::string loadErr = engine.loadSceneNow(first); !loadErr.empty()) return fail(kExitBadInput, loadErr);
    engine::Log::debug("scene '" + first + "' loaded");

    // A recorded run advances by its fixed step, whatever the clock says.
    if (opts.dt) p.fixedStep_ = static_cast<float>(*opts.dt);
    if (recording) p.fixedStep_ = record.step;
    p.paced_ = framesFollowTheClock(opts, headless);
    return program;
}

bool framesFollowTheClock(const Options& o, bool headless) { return !o.dt && !(headless && !o.recordPath.empty()); }

engine::Window* Program::window() const { return renderSystem_->window(); }

void Program::addAutoPlayer(std::uint64_t seed) {
    engine::GameObject* player = engine_->createGameObject("AutoPlayer");
    auto* autoPlayer = player->addComponent<AutoPlayer>();
    if (const AutoPlaySkill* skill = findAutoPlaySkill(options_.autoplaySkill)) autoPlayer->useSkill(*skill);
    // Its own sequence, from the run's seed, never the game's.
    autoPlayer->seed(seed ^ 0x9e3779b97f4a7c15ull);
    player->dontDestroyOnLoad();
}

void Program::countGames() {
    auto join = [this](GameSession& session) {
        // The score of each game as it ends, before anything can start the next one.
        sessionGameOver_ = session.gameOver.connect([this] {
            ++gamesEnded_;
            lastEndedScore_ = currentScore().value_or(0);
            if (!options_.statsPath.empty()) report_.gameOver();
        });
    };
    sessions_ = GameSession::published().connect(join);
}

bool Program::recordingNow() const { return !options_.recordPath.empty() || (run_ && run_->gameOver.connected()); }

bool Program::startInstead(std::optional<RunKind> asked) {
    OnlineClient* client = OnlineClient::instance();
    if (!client) return false;
    // The play press on a fresh run's own home screen starts its game there and then.
    if (run_ && !run_->started && !runAsked_) {
        run_->started = true;
        return false;
    }
    RunKind kind = asked.value_or(run_ ? run_->kind : RunKind::Normal);
    // The daily challenge is the server's: without its run it cannot be played; played again
    // without one, the next game is a normal one.
    if (kind == RunKind::Daily && !client->hasTicket(RunKind::Daily)) {
        if (asked) return false;
        kind = RunKind::Normal;
    }
    if (run_ && run_->gameOver.connected()) dropRun("the game was restarted");
    runAsked_ = kind;
    return true;
}

void Program::dropRun(const std::string& why) {
    if (!run_) return;
    if (run_->gameOver.connected()) {
        engine::Log::debug("online: the run's game was left before its end (" + why + "); it is not sent");
        stopRecording();
    }
    run_.reset();
}

void Program::stopRecording() {
    engine::Input::setRecorder({});
    engine::Clock::setSource({});
    fixedStep_ = options_.dt ? std::optional<float>(static_cast<float>(*options_.dt)) : std::nullopt;
    engine::Settings::set("pauseWhenAway", awayPauses_);
}

void Program::beginRun(RunKind kind) {
    OnlineClient& client = *OnlineClient::instance();
    dropRun("a new game began");
    GameRun run;
    run.kind = kind;
    run.ticket = client.takeTicket(kind);
    const std::uint64_t seed =
        run.ticket ? run.ticket->seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();

    // A new engine in the same window: the game scene starts as it does when the program starts
    // on it, which is where the verifier starts the replay.
    framesBefore_ += engine::Time::frameCount();
    secondsBefore_ += engine::Time::realtimeSinceStartup();
    const PlayStats counted = PlayStats::current(); // the launch's counters go on
    auto next = std::make_unique<engine::Engine>();
    renderSystem_ = engine::carrySystems(*engine_, *next).render;
#ifdef GD_DEV_OVERLAY
    if (auto overlay = engine_->releaseSystem(engine_->system<engine::DevOverlay>())) {
        overlay->setReadOnly(true);
        next->addSystem(std::move(overlay));
    }
#endif
    engine_.reset();
    engine_ = std::move(next);
    countGames();
    PlayStats::current() = counted;
    engine::Application::setContinuesLaunch(true);
    engine_->setSceneSource(engine::Layout::sceneSource(buildList_));
    engine::Random::seed(seed);

    Replay& r = record_;
    r = Replay{};
    r.program = GD_VERSION;
    r.contentDigest = digest_;
    r.seed = seed;
    r.step = kStandardStep;
    r.width = recordedWidth_ = renderSystem_->width();
    r.height = recordedHeight_ = renderSystem_->height();
    r.firstScene = kRunScene;
    r.clockStartMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    r.autoplay = options_.autoplay;
    if (run.ticket) {
        r.player = client.playerId();
        r.run = run.ticket->runId;
        r.challenge = run.ticket->challenge;
    }
    for (const ReplayPrefKey& key : kReplayPrefKeys) {
        const std::int32_t value = engine::Preferences::getInt(key.key, 0);
        r.prefs.push_back({key.key, std::clamp(value, key.min, key.max)});
        if (value < key.min || value > key.max) run.ticket.reset(); // a start no replay can hold
    }
    useRecordedClock(r.clockStartMs);
    engine::Input::setRecorder([&r](const engine::InputEvent& e) { r.events.push_back(e); });
    fixedStep_ = kStandardStep;
    // Leaving the window pauses the run's game through its input instead (Program::step).
    awayPauses_ = engine::Settings::getBool("pauseWhenAway", true);
    engine::Settings::set("pauseWhenAway", false);
    if (options_.autoplay) addAutoPlayer(seed);
    if (std::string err = engine_->loadSceneNow(kRunScene); !err.empty())
        throw std::runtime_error("the game scene could not be loaded again: " + err);
    run.sceneLoads = engine_->sceneLoadCount();
    if (GameSession* session = GameSession::instance.get())
        run.gameOver = session->gameOver.connect([this] { endRun(); });
    engine::Log::debug(
        std::string("online: a ") + runKindName(kind) + " game begins" +
        (run.ticket ? " on run " + run.ticket->runId : std::string(" on a local seed (no run in hand)")));
    run_ = std::move(run);

    // The built-in player presses play itself; for a person the program does, as soon as the
    // fresh home screen takes presses. Those frames run at once, undrawn.
    if (options_.autoplay) return;
    renderSystem_->setDrawing(false);
    int settleFrames = 0;
    for (; settleFrames < kMaxSettleFrames; ++settleFrames) {
        MyHomeScreenManager* home = nullptr;
        engine_->forEachObject([&home](engine::GameObject& o) {
            if (!home) home = o.getComponent<MyHomeScreenManager>();
        });
        if (home && home->meState == eGUI_ITEMS_MANAGER_STATE::Settled && !engine::Overlay::anyOpen()) break;
        engine_->step(kStandardStep);
        elapsed_ += kStandardStep;
        ++frames_;
    }
    engine::Log::debug("online: the fresh home screen took " + std::to_string(settleFrames) + " frames to settle");
    renderSystem_->setDrawing(!drawLastFrameOnly_);
    engine::Input::injectKey(engine::KeyCode::Return, true);
    engine::Input::injectKey(engine::KeyCode::Return, false);
}

void Program::endRun() {
    GameRun& run = *run_;
    OnlineClient& client = *OnlineClient::instance();
    record_.frames = engine::Time::frameCount();
    stopRecording();
    run.gameOver.disconnect();
    const std::int64_t score = currentScore().value_or(0);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (run.ticket)
        client.submit(*run.ticket, score, writeReplay(record_), now);
    else
        client.noteUnranked(client.rankedPlayOff().empty() ? "played without a run from the server"
                                                           : "ranked play is off: " + client.rankedPlayOff());
}

bool Program::running() const {
    const Options& o = options_;
    if (o.frames && frames_ >= *o.frames) return false;
    // elapsed_ is the same sum in double: it ends runs long past where the float clock stalls.
    if (o.seconds &&
        (secondsBefore_ + engine::Time::realtimeSinceStartup() >= *o.seconds - 1e-9 || elapsed_ > *o.seconds + 1.0))
        return false;
    if (o.games && gamesEnded_ >= *o.games) return false;
    return !engine::Application::quitRequested();
}

void Program::step(float dt) {
    const Options& o = options_;
    if (fixedStep_) dt = *fixedStep_;
    if (drawLastFrameOnly_) {
        // The same float sum the engine makes, so the frame that reaches the limit is known.
        const double timeAfter = secondsBefore_ + (engine::Time::realtimeSinceStartup() + dt);
        lastFrameDrawn_ = (o.frames && frames_ + 1 >= *o.frames) || (o.seconds && timeAfter >= *o.seconds - 1e-9);
        renderSystem_->setDrawing(lastFrameDrawn_);
    }
    if (replay_)
        for (; nextResize_ < replay_->resizes.size() && replay_->resizes[nextResize_].frame <= frames_ + 1;
             ++nextResize_)
            renderSystem_->setFrameSize(replay_->resizes[nextResize_].width, replay_->resizes[nextResize_].height);
    engine_->step(dt);
    elapsed_ += dt;
    ++frames_;
    if (!o.statsPath.empty()) report_.observe();
    // A resize takes effect when a frame begins (the window's events are taken then), so the
    // replay applies it at the start of the frame that first saw it.
    if (recordingNow()) {
        const int w = renderSystem_->width(), h = renderSystem_->height();
        if (w != recordedWidth_ || h != recordedHeight_) {
            record_.resizes.push_back({engine::Time::frameCount(), w, h});
            recordedWidth_ = w;
            recordedHeight_ = h;
        }
    }
    if (OnlineClient* client = OnlineClient::instance()) {
        // The player left the window during a run's game: it pauses through the back key, which
        // the replay holds (a pause by the window's own event would not be in it).
        if (run_ && run_->gameOver.connected() && engine::Input::windowLeftThisFrame())
            if (GameSession* session = GameSession::instance.get(); session && session->running()) {
                engine::Log::debug("online: the player left: the game pauses through the back key");
                engine::Input::injectKey(engine::KeyCode::Escape, true);
                engine::Input::injectKey(engine::KeyCode::Escape, false);
            }
        // A run's game left for the home screen (a scene load) never reaches its game over.
        if (run_ && run_->gameOver.connected() && engine_->sceneLoadCount() != run_->sceneLoads)
            dropRun("the player went home");
        if (!recordingNow()) client->setScreenSize(renderSystem_->width(), renderSystem_->height());
        client->update();
        if (runAsked_) {
            const RunKind kind = *runAsked_;
            runAsked_.reset();
            beginRun(kind);
        }
    }
}

void Program::drawMissedLastFrame(bool stopped) {
    if (!drawLastFrameOnly_ || lastFrameDrawn_ || options_.screenshotPath.empty() || !(stopped || frames_ > 0)) return;
    renderSystem_->setDrawing(true);
    engine_->step(fixedStep_.value_or(0.0f));
    lastFrameDrawn_ = true;
}

int Program::finish(std::string_view stoppedBy) {
    const Options& o = options_;
    report_.close();
    // Closing the window has told the components already.
    if (!(renderSystem_->window() && renderSystem_->window()->quitSent())) engine_->sendApplicationQuit();
    int code = kExitOk;
    // Lines lost to a write error (a full device) are not lost silently.
    auto lost = [&code](const char* what, const std::string& path, const std::string& why) {
        if (why.empty()) return;
        std::cerr << "gobbledorf: could not write the " << what << " '" << engine::Json::briefPath(path) << "' (" << why
                  << "); lines after that are missing\n";
        code = kExitFailure;
    };
    lost("stats file", o.statsPath, report_.writeError());
    lost("log file", o.logPath, engine::Log::fileError());
    if (!o.screenshotPath.empty() && !engine::ScreenCapture::writePng(o.screenshotPath)) {
        std::cerr << "gobbledorf: could not write the screenshot '" << engine::Json::briefPath(o.screenshotPath)
                  << "'\n";
        code = kExitFailure;
    }
    if (demo_ && code == kExitOk) std::cerr << "gobbledorf: the demo's last frame is in " << o.screenshotPath << "\n";
    if (!o.recordPath.empty()) {
        engine::Input::setRecorder({});
        record_.frames = frames_;
        if (std::string writeErr = writeReplayFile(engine::Files::fromUtf8(o.recordPath), record_); !writeErr.empty()) {
            std::cerr << "gobbledorf: " << writeErr << "\n";
            code = kExitFailure;
        }
    }
    if (OnlineClient* client = OnlineClient::instance()) {
        client->flush(kFlushTime);
        if (client->pendingCount() > 0)
            engine::Log::debug("online: " + std::to_string(client->pendingCount()) + " run(s) kept for the next start");
    }
    if (o.summary) std::cout << summary().dump() << std::endl;
    if (o.verify) {
        if (std::string why = unverified(stoppedBy); !why.empty()) {
            std::cerr << "gobbledorf: replay does not verify: " << why << "\n";
            return kExitNotVerified;
        }
        std::cout << "gobbledorf: replay verified: game " << gamesEnded_ << " ended with score " << lastEndedScore_
                  << "\n";
    }
    return code;
}

std::string Program::unverified(std::string_view stoppedBy) const {
    const std::string at = "at frame " + std::to_string(frames_) + " of " + std::to_string(replay_->frames);
    if (!stoppedBy.empty()) return "stopped by " + std::string(stoppedBy) + " " + at;
    if (frames_ < replay_->frames) return "the run ended " + at;
    if (gamesEnded_ == 0) return "no game ended in the replay";
    // A game started after the last game over and still in play: the replay stops mid-game.
    if (StatusOfGame* status = StatusOfGame::instance.get()) {
        const _gameStates state = status->currentState();
        if (state == RUNNING || state == PAUSED || state == RESTART)
            return "it stops in the middle of game " + std::to_string(gamesEnded_ + 1);
    }
    if (lastEndedScore_ != *options_.expectScore)
        return "game " + std::to_string(gamesEnded_) + " ended with score " + std::to_string(lastEndedScore_) +
               ", not " + std::to_string(*options_.expectScore);
    return "";
}

int runProgram(const Options& given) {
    platform::installStopHandlers();
    // A replay brings the options of the run it recorded.
    Options o = given;
    std::optional<Replay> replay;
    if (!o.replayPath.empty()) {
        ReplayRead read = readReplayFile(engine::Files::fromUtf8(o.replayPath));
        if (!read.error.empty()) {
            std::cerr << "gobbledorf: " << read.error << "\n";
            return kExitBadInput;
        }
        replay = std::move(read.replay);
        // Refused before a frame runs: a verifier's time is bounded by the file's length.
        const long long limit = o.maxFrames.value_or(o.verify ? kDefaultVerifyMaxFrames : kMaxReplayFrames);
        if (replay->frames > limit) {
            std::cerr << "gobbledorf: " << (o.verify ? "replay does not verify" : "replay refused") << ": it lasts "
                      << replay->frames << " frames, more than --max-frames " << limit << "\n";
            return o.verify ? kExitNotVerified : kExitBadInput;
        }
        o.headless = true;
        o.width = replay->width;
        o.height = replay->height;
        o.seed = replay->seed;
        o.dt = replay->step;
        o.firstScene = replay->firstScene;
        o.frames = replay->frames;
    }
    if (!o.runTicketPath.empty())
        if (std::string err = applyRunTicket(o); !err.empty()) {
            std::cerr << "gobbledorf: " << err << "\n";
            return kExitBadInput;
        }
    // Without a display and without a limit, a run would play unseen for ever: play a short
    // autoplay demo instead and keep its last frame. Options given on the command line win.
    bool demo = false;
    if (!o.headless && o.render != RenderChoice::Null && !engine::Window::displayAvailable()) {
        demo = !o.frames && !o.seconds && !o.games;
        if (demo) {
            o.autoplay = true;
            o.summary = true;
            o.seconds = kDemoSeconds;
            if (!o.dt) o.dt = kDemoFrameTime;
            if (o.screenshotPath.empty()) {
                std::filesystem::path folder = engine::Files::fromUtf8(engine::userDataFolder());
                if (folder.empty()) folder = std::filesystem::temp_directory_path();
                std::error_code ec;
                std::filesystem::create_directories(folder, ec);
                o.screenshotPath = engine::Files::utf8(folder / "demo.png");
            }
            std::cerr << "gobbledorf: no display found; playing a " << kDemoSeconds
                      << " s autoplay demo headless instead, then saving its last frame to " << o.screenshotPath
                      << " (give --frames, --seconds or --games to run otherwise)\n";
        } else {
            std::cerr << "gobbledorf: no display found; running headless\n";
        }
    }

    int code = kExitOk;
    std::unique_ptr<Program> program = Program::start(o, code, demo, std::move(replay));
    if (!program) return code;
    // Simulated time: each frame advances by --dt, as fast as the machine goes (so does a
    // headless recording, by its fixed step). Real time: frames follow the clock, paced to the
    // target frame rate; a recording at a window is paced the same way but advances by its
    // fixed step.
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto deadline = last; // when the next frame is due
    bool first = true;
    while (!platform::stopRequested() && program->running()) {
        float dt = 0;
        if (program->pacedToClock()) {
            // At most 60 frames a second, whatever is asked for: a window that cannot wait for
            // the display's refresh (no vsync) sleeps here instead of drawing frames nobody sees.
            // Frames are due on a steady beat, so a wake-up that comes late is not lost on the next.
            const int fps =
                std::min(engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60,
                         kMaxFramesPerSecond);
            const auto frameBudget =
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (!first) { // the first frame comes at once
                deadline += frameBudget;
                if (clock::now() < deadline)
                    std::this_thread::sleep_until(deadline);
                else if (clock::now() - deadline > frameBudget)
                    deadline = clock::now(); // a frame or more behind: the beat starts again from now
            }
            first = false;
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        program->step(dt);
    }
    const char* stoppedBy = platform::stopRequested();
    // A verification says it in its one line.
    if (stoppedBy && !o.verify) std::cerr << "gobbledorf: stopped by " << stoppedBy << "\n";
    program->drawMissedLastFrame(stoppedBy != nullptr);
    return program->finish(stoppedBy ? stoppedBy : "");
}

} // namespace gd
