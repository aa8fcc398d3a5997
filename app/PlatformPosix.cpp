// The program on POSIX systems: argv is already UTF-8, the terminal is the console, signals stop a
// run.
#include "app/Platform.h"

#include <csignal>

namespace gd::platform {

namespace {
// The signal that asked the run to end (SIGINT, SIGTERM), or 0.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }
} // namespace

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void attachConsole() {}

void installStopHandlers() {
    g_stopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

const char* stopRequested() {
    switch (g_stopSignal) {
    case 0: return nullptr;
    case SIGINT: return "SIGINT";
    default: return "SIGTERM";
    }
}

} // namespace gd::platform
