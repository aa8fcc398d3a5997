// Fuzzes the layout loader: any bytes as a scene file from the command line (--first-scene
// PATH.json), then a few frames of whatever it built; and the same document as a template,
// instantiated and stepped.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Layout.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gdfuzz::prepareProcess();
    gdfuzz::resetProcessState();
    auto file = gdfuzz::writeScratchFile("scene.json", data, size);
    // The program reports an exception that escapes in one line and exits 1; so does this.
    try {
        auto e = gdfuzz::makeEngine();
        if (e->loadSceneNow(file.string()).empty()) gdfuzz::stepFrames(*e, 4);
    } catch (const std::exception&) {
    }
    try {
        nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
        if (!doc.is_object() || doc.contains("objects")) return 0;
        auto e = gdfuzz::makeEngine();
        engine::Template t = engine::Layout::parseTemplate(doc, "Fuzz");
        engine::instantiate(t);
        gdfuzz::stepFrames(*e, 4);
    } catch (const std::exception&) {
    }
    return 0;
}
