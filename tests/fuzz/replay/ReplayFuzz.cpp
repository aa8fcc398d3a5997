// Fuzzes the replay reader: any bytes give a replay or one error; a replay that reads writes
// back to text that reads the same, and its events play through the input layer soundly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "framework/replay/Replay.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gd::ReplayRead read = gd::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.replay) {
        if (read.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const std::string text = gd::writeReplay(*read.replay);
    gd::ReplayRead again = gd::parseReplay(text);
    if (!again.replay || gd::writeReplay(*again.replay) != text) std::abort();

    // The events as a replay applies them: a few frames of the game scene's start.
    gdfuzz::prepareProcess();
    gdfuzz::resetProcessState();
    auto e = gdfuzz::makeEngine();
    if (!e->loadSceneNow("Gobbledorf").empty()) std::abort(); // the shipped scene must load
    engine::Input::startPlayback(read.replay->events);
    gdfuzz::stepFrames(*e, static_cast<int>(std::min<std::int64_t>(read.replay->frames, 90)), read.replay->step);
    engine::Input::reset();
    return 0;
}
