// Fuzzes the settings reader: any bytes as the override file (--settings) give the settings or
// one error message, and every typed read of the result, the HTTP options included, is sound.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Assets::setContentRoot(GD_CONTENT_DIR);
    auto overrides = gdfuzz::writeScratchFile("settings.json", data, size);
    std::vector<std::string> warnings;
    try {
        if (!engine::Settings::load(engine::Assets::contentRoot() / "settings.json", overrides, warnings).empty())
            return 0;
    } catch (const std::exception&) {
        return 0; // the program reports an escaping exception in one line and exits 1
    }
    for (const auto& [key, value] : engine::Settings::all().items()) {
        (void)engine::Settings::getString(key);
        (void)engine::Settings::getInt(key);
        (void)engine::Settings::getFloat(key);
        (void)engine::Settings::getBool(key);
        (void)engine::Settings::getStringList(key);
    }
    (void)engine::HttpOptions::fromSettings();
    return 0;
}
