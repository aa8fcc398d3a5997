// What the desktop program does its own way on each platform: its arguments, its console and the
// keys and signals that stop a run. PlatformPosix.cpp and PlatformWindows.cpp.
#pragma once

#include <string>
#include <vector>

namespace gd::platform {

// The command line's arguments after the program's name, as UTF-8 (on Windows from the wide
// command line: the narrow argv holds only what the code page can).
std::vector<std::string> arguments(int argc, char** argv);

// Makes stdout and stderr reach the console the program was started from, or wherever they were
// redirected, as UTF-8. On Windows the program has no console of its own (started from the menu
// it shows none): it writes to its parent's when there is one.
void attachConsole();

// Ctrl-C and SIGTERM (on Windows Ctrl+C, Ctrl+Break and the console closing, logging off or the
// system shutting down) end the frame loop, so the run ends as after its last frame: the
// components hear of the quit, the screenshot and the summary are written. A second one ends the
// process at once. Installed before SDL starts, which then leaves these signals to us; forgets
// any stop asked before.
void installStopHandlers();
// What asked the run to stop ("SIGINT", "SIGTERM", "Ctrl+C", ...), or nullptr.
const char* stopRequested();

} // namespace gd::platform
