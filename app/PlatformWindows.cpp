// The program on Windows: a GUI-subsystem executable (no console window when started from the
// menu or Explorer) that writes to its parent's console when started from one; its arguments from
// the wide command line; Ctrl+C and the console's other events through SetConsoleCtrlHandler.
#include "app/Platform.h"

#include "engine/core/Files.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include <shellapi.h>

namespace gd::platform {

namespace {

constexpr DWORD kNoStop = 0xffffffff;
std::atomic<DWORD> g_stopEvent{kNoStop};
UINT g_consoleCodePage = 0; // the console's own, given back at exit

BOOL WINAPI onConsoleEvent(DWORD event) {
    DWORD none = kNoStop;
    // A second event goes on to the default handler, which ends the process at once.
    if (!g_stopEvent.compare_exchange_strong(none, event)) return FALSE;
    // Windows ends the process as soon as the handler of a closing console, a logoff or a
    // shutdown returns: it waits here while the frame loop finishes the run and the program
    // exits (which ends this thread too), up to the few seconds Windows allows.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
    return TRUE;
}

bool usable(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void restoreCodePage() {
    if (g_consoleCodePage != 0) SetConsoleOutputCP(g_consoleCodePage);
}

} // namespace

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv + 1, argv + argc};
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(engine::Files::fromWide(wide[i]));
    LocalFree(wide);
    return out;
}

void attachConsole() {
    // The parent's console, when there is one, so that its Ctrl+C reaches the program too; output
    // the parent redirected (a pipe, a file) is used as it is.
    const bool out = usable(STD_OUTPUT_HANDLE);
    const bool err = usable(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
        if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    // The program's text is UTF-8; a console shows it as such while the program runs.
    if (const UINT codePage = GetConsoleOutputCP(); codePage != 0 && codePage != CP_UTF8) {
        g_consoleCodePage = codePage;
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(restoreCodePage);
    }
}

void installStopHandlers() {
    g_stopEvent = kNoStop;
    static const bool installed = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
    (void)installed;
}

const char* stopRequested() {
    switch (g_stopEvent.load()) {
    case kNoStop: return nullptr;
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "the console closing";
    case CTRL_LOGOFF_EVENT: return "the user logging off";
    default: return "the system shutting down";
    }
}

} // namespace gd::platform
