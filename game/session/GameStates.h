// The game state shared by every actor of play.
#pragma once

namespace gd {

enum _gameStates { NOT_STARTED = 0, RUNNING = 1, PAUSED = 2, RESTART = 3, GAMEOVER = 4 };

} // namespace gd
