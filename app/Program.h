// The program: sets up the engine services from the options and settings, opens the first scene
// and runs the frame loop until a limit or a quit. The desktop drives the frames from its own
// loop (runProgram); the browser calls Program::step from its animation frames.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/PlayReport.h"
#include "engine/core/Signal.h"
#include "framework/online/OnlineClient.h"
#include "framework/replay/Replay.h"

namespace engine {
class Engine;
class RenderSystem;
class Window;
} // namespace engine

namespace gd {

// Exit codes: 0 normal end, 2 bad command line, layout, settings or replay file, 3 a replay that
// does not verify (another score, another version, other content), 1 any other failure.
// Ctrl-C and SIGTERM end the desktop loop as after its last frame.
class Program {
public:
    // Sets everything up and loads the first scene. On failure returns nullptr with the exit code
    // in `exitCode` and one line on stderr. A demo (the desktop's run without a display) keeps
    // its preferences in memory unless --prefs names a store. REPLAY is the replay file read for
    // --replay or --verify (its options already applied to OPTIONS).
    static std::unique_ptr<Program> start(const Options& options, int& exitCode, bool demo = false,
                                          std::optional<Replay> replay = std::nullopt);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // True while the run goes on: no frame, time or game limit reached and no quit asked.
    bool running() const;
    // One frame of `dt` seconds of real time (ignored when --dt or a recording fixes the step).
    void step(float dt);
    // After a run that ended where no limit said it would (STOPPED by a signal, --games, a
    // quit): one more frame, drawn, when only the last frame was to be drawn for the screenshot.
    void drawMissedLastFrame(bool stopped);
    // Ends the run: the stats file, the application quit message, the screenshot, the recorded
    // replay, the summary line and the replay's verification. STOPPEDBY names the signal that
    // ended the run early ("SIGTERM"), if one did: a verification then fails.
    // Returns the exit code. Call once.
    int finish(std::string_view stoppedBy = {});

    // The --summary object: frames, seconds, scene and the game's keys once they exist.
    nlohmann::json summary() const;
    const Options& options() const { return options_; }
    // The window the program draws in, or nullptr when it draws none.
    engine::Window* window() const;
    // Whether the desktop loop paces this run's frames to the clock (see framesFollowTheClock).
    bool pacedToClock() const { return paced_; }

private:
    explicit Program(const Options& options);
    // Why a --verify run does not verify, or "" when it does.
    std::string unverified(std::string_view stoppedBy) const;

    // Online play: a game the program starts on a fresh engine and game scene, recorded in
    // memory from its first frame so that it replays (and verifies) as a run of its own.
    struct GameRun {
        std::optional<RunTicket> ticket; // the server's run; none: played on a local seed
        RunKind kind = RunKind::Normal;
        bool started = false; // the play press on its home screen came
        int sceneLoads = 0;   // the engine's scene loads once it began
        engine::Connection gameOver;
    };
    // The screens' question (RankedPlay::startInstead): true when a fresh run is started instead.
    bool startInstead(std::optional<RunKind> kind);
    // Moves to a fresh engine and game scene for a game of `kind` and starts recording it.
    void beginRun(RunKind kind);
    // The run's game ended: the replay goes to the server (or the reason why not to the log).
    void endRun();
    // Stops recording a run that will not end in a game over (the player left it).
    void dropRun(const std::string& why);
    // The recording's end: no recorder, the system clock, the options' step, the away pause.
    void stopRecording();
    // Whether a replay is being recorded now (--record, or a run's game not yet over).
    bool recordingNow() const;
    void addAutoPlayer(std::uint64_t seed);
    // Counts the games of the current engine as their sessions tell of each game over.
    void countGames();

    Options options_;
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* renderSystem_ = nullptr; // owned by the engine
    std::vector<std::string> buildList_;           // the scene source's build list
    std::string digest_;                           // the content digest (recorded and online runs)
    std::optional<RunKind> runAsked_;              // a fresh run to begin at the end of this frame
    std::optional<GameRun> run_;
    bool awayPauses_ = true;     // the setting "pauseWhenAway" outside a run's game
    long long framesBefore_ = 0; // frames and seconds of the engines before this one
    double secondsBefore_ = 0;
    bool demo_ = false;
    std::optional<Replay> replay_; // the run played back
    Replay record_;                // the run being recorded (with --record)
    PlayReport report_;            // --stats
    std::optional<float> fixedStep_;
    int recordedWidth_ = 0, recordedHeight_ = 0; // the screen size the recording has reached
    std::size_t nextResize_ = 0;                 // the replay's next screen resize
    bool drawLastFrameOnly_ = false;             // a headless screenshot run draws its last frame only
    bool lastFrameDrawn_ = false;
    bool paced_ = true;
    long long frames_ = 0;
    int gamesEnded_ = 0;                 // games that ended in this run
    engine::Connection sessions_;        // the current engine's sessions as they are published
    engine::Connection sessionGameOver_; // the game over of the session published last
    long long lastEndedScore_ = 0;       // the score of the last of them, as it ended
    double elapsed_ = 0;                 // seconds stepped, summed in double
};

// Whether frames follow the clock, paced to the target frame rate, for someone playing at a
// window: not when --dt fixes the step, nor for a headless recording, whose step is fixed anyway
// and which no one plays by hand, so it runs as fast as the machine goes.
bool framesFollowTheClock(const Options& options, bool headless);

// The desktop loop: frames paced to the target frame rate, or as fast as the machine goes when
// they do not follow the clock. Returns the exit code.
int runProgram(const Options& options);

} // namespace gd
