// Counters of what happened in play during this run of the program, for the exit summary and
// for people watching a long unattended run. Main thread only; reset by the program at start.
#pragma once

namespace gd {

struct PlayStats {
    static inline int birdsThrown = 0; // throws by the launcher
    static inline int flicks = 0;      // birds flung by a flick input
    static inline int closeFlicks = 0; // of those, scored close to the eggs (the bonus)
    static inline int games = 0;       // games ended (game over)
    static void reset() { birdsThrown = flicks = closeFlicks = games = 0; }
};

} // namespace gd
