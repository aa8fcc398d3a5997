// PressToPlay: a press begins the first game, and the next one after a game over.
#include "game/session/PressToPlay.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Polls the mouse once a frame and turns a press into a StatusOfGame call, chosen by the state it
// finds there. The one thing it remembers is the real time at which it first saw GAMEOVER, against
// which the restart delay is measured.
void PressToPlay::describe(engine::Describe<PressToPlay>& d) { d.field("_restartDelay", &PressToPlay::_restartDelay); }

void PressToPlay::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status) return;
    float now = engine::Time::realtimeSinceStartup();
    // -1 means no game over is being timed; the reset gives the next game over its full delay.
    if (status->_currentState != GAMEOVER) gameOverAt_ = -1;
    else if (gameOverAt_ < 0) gameOverAt_ = now;
    if (!engine::Input::getMouseButtonDown(0)) return;
    if (status->_currentState == NOT_STARTED) {
        engine::Log::debug("PressToPlay: game started");
        status->InitializeGame();
    } else if (status->_currentState == GAMEOVER && now - gameOverAt_ >= _restartDelay) {
        engine::Log::debug("PressToPlay: game restarted");
        status->_currentState = RUNNING;
        status->OnGameRestart();
    }
}

} // namespace gd
