// GameSession: what the framework knows of the game in play, and all it may do to it. The game
// implements it (its session controller, StatusOfGame) and publishes the loaded scene's session
// in `instance` when it is created (publish); the framework's services read it and listen to its
// events, and never include the game.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace gd {

class GameSession : public engine::Component {
public:
    ~GameSession() override;

    // The session of the loaded game scene, if any.
    static inline engine::ContextRef<GameSession> instance;
    // Publishes `session` in `instance` (from its awake) and tells published()'s listeners.
    static void publish(GameSession& session);
    // Tells of each session as it is published: a game scene's session is made anew at each
    // load, so a listener that outlives a scene (the program, a service kept across scene
    // loads) joins each one here. One signal per engine, in the current engine's context.
    static engine::Signal<GameSession&>& published();

    // A game is in play (birds fly, flicks count, the running time advances).
    virtual bool running() const = 0;
    // A game stands paused (pause screen, a tutorial page opened from it, the resume countdown).
    virtual bool paused() const = 0;
    // Seconds of play of the current game.
    virtual float runningTime() const = 0;
    // The current score, or none when the scene keeps no score.
    virtual std::optional<int> score() const = 0;
    // Games ended since the program started, the one just ended included.
    virtual int gamesThisLaunch() const = 0;
    // Pauses the game in play: the birds freeze, the power-up icons hide.
    virtual void pause() = 0;

    // Fired once when a game ends, after the session has stored the best score, shown the
    // game-over screen and counted the game: running() is false, score() the final score.
    engine::Signal<> gameOver;
};

} // namespace gd
