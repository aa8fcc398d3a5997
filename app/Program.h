// The desktop program: sets up the engine services from the options and settings, opens the
// first scene and runs the frame loop until a limit or a quit.
#pragma once

#include "app/Options.h"

namespace gd {

// Exit codes: 0 normal end, 2 bad command line, layout, settings or replay file, 3 a replay that
// does not verify (another score, another version, other content), 1 any other failure.
int runProgram(const Options& options);

} // namespace gd
