// Counters of what happened in play during this run of the program, for the exit summary and
// for people watching a long unattended run. Each engine keeps its own, in its context, from
// zero (a test's engine never sees another's); the program carries them on into an engine that
// continues the launch. Main thread only.
#pragma once

#include "engine/core/Context.h"

namespace gd {

struct PlayStats {
    int birdsThrown = 0; // throws by the launcher
    int flicks = 0;      // birds flung by a flick input
    int closeFlicks = 0; // of those, scored close to the eggs (the bonus)
    int games = 0;       // games ended (game over)

    // The current engine's counters.
    static PlayStats& current() { return engine::Context::current().get<PlayStats>(); }
};

} // namespace gd
