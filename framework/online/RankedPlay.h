// What the game's screens ask of online play when the player starts a game (play, the daily
// challenge, play again, restart). The program answers: with online play it starts every game
// itself, on a fresh game scene, so that the game can be recorded from its first frame and
// verified by the server. Without online play (no starter set) every answer is "no" and the
// screens start the game as they always have.
#pragma once

#include <functional>
#include <optional>

#include "framework/online/OnlineClient.h"

namespace gd::RankedPlay {

// True when the program starts a game of `kind` in place of the caller, at the end of this frame
// (the screen does nothing more). False: the caller starts the game itself, as without online
// play; for the daily challenge, false means it cannot be played now.
bool startInstead(RunKind kind);
// The same for play again and restart: a game of the kind the last one was (a daily challenge
// again while its run can be had, else a normal game).
bool againInstead();

// The program's answer (the kind asked for; none: the last game's kind); empty when the game
// plays offline. Main thread.
void setStarter(std::function<bool(std::optional<RunKind>)> starter);

} // namespace gd::RankedPlay
