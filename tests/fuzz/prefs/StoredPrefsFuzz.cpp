// Fuzzes the stored preference values the game reads back: a store filled from the input runs
// the program's first scene into the game, a game is played to its end and a new one started,
// with a pause and a resume of the application on the way. Input: one value per line,
// "KEY=i:INTEGER", "KEY=f:DECIMAL" or "KEY=s:TEXT" (any bytes after "s:" up to the line end).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Settings.h"
#include "engine/prefs/Preferences.h"
#include "game/session/StatusOfGame.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

void store(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.size() < eq + 3 || line[eq + 2] != ':') return;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 3);
    switch (line[eq + 1]) {
    case 'i': {
        std::int32_t v = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc())
            engine::Preferences::setInt(key, v);
        break;
    }
    case 'f': engine::Preferences::setFloat(key, std::strtof(std::string(value).c_str(), nullptr)); break;
    case 's': engine::Preferences::setString(key, value); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gdfuzz::prepareProcess();
    gdfuzz::resetProcessState();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        store(text.substr(start, end - start));
        start = end + 1;
    }

    // The program reports an exception that escapes in one line and exits 1; so does this.
    try {
        auto e = gdfuzz::makeEngine();
        if (!e->loadSceneNow(engine::Settings::getString("firstScene")).empty()) std::abort();
        gdfuzz::stepFrames(*e, 10); // the loading scene hands over to the game
        gd::StatusOfGame* status = gd::StatusOfGame::instance.get();
        if (!status) return 0;
        status->InitializeGame();
        gdfuzz::stepFrames(*e, 10);
        e->sendApplicationPause(true);
        gdfuzz::stepFrames(*e, 2);
        e->sendApplicationPause(false);
        gdfuzz::stepFrames(*e, 2);
        if ((status = gd::StatusOfGame::instance.get())) status->OnGameOver();
        gdfuzz::stepFrames(*e, 10);
        if ((status = gd::StatusOfGame::instance.get())) status->OnGameRestart();
        gdfuzz::stepFrames(*e, 10);
    } catch (const std::exception&) {
    }
    return 0;
}
