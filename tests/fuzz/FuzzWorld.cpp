// The program's start-up for the fuzz harnesses (see FuzzWorld.h).
#include "tests/fuzz/FuzzWorld.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Systems.h"
#include "engine/ui/UITypes.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/host/desktop/DesktopInterfaceHandler.h"
#include "game/GameTypes.h"

namespace gdfuzz {

namespace {
constexpr int kWidth = 1280, kHeight = 720;

// Needs the content root to be set already. The empty second argument means no override file. A
// failure aborts, since no harness could run meaningfully without these settings.
void loadShippedSettings() {
    std::vector<std::string> warnings;
    std::string err = engine::Settings::load(engine::Assets::contentRoot() / "settings.json", "", warnings);
    if (!err.empty()) {
        std::fprintf(stderr, "fuzz: the shipped settings do not load: %s\n", err.c_str());
        std::abort();
    }
}
} // namespace

// Harnesses call this for each input; the flag makes later calls return at once. It is a plain
// bool, so calls must come from one thread.
void prepareProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::setEcho(false, false);
    // The user's data folder (device identifier, service events) is this process's own.
    setenv("XDG_DATA_HOME", scratchFolder().c_str(), 1);
    // The roots come before the settings, whose path is built from the content root.
    engine::Assets::setContentRoot(GD_CONTENT_DIR);
    engine::Assets::setGeneratedRoot(GD_ASSETS_DIR);
    loadShippedSettings();
    gd::registerAllTypes();
    // Stand-in ad cards close by themselves, as in unattended runs of the program.
    engine::Settings::set("adStandInAutoClose", 0.5);
}

// Many inputs share one process and this state is global, so each input starts from the same point
// and a failure can be repeated from its input alone. Call prepareProcess first: the reload needs
// its content root.
void resetProcessState() {
    loadShippedSettings();
    // Set again because the reload above returns to the shipped values.
    engine::Settings::set("adStandInAutoClose", 0.5);
    engine::Preferences::reset();
    engine::HostMessages::clear();
    engine::Host::install(nullptr);
    engine::Input::reset();
    gd::ExternalInterfaceHandler::resetProcessState();
    gd::installDesktopVariant();
    // A fixed seed makes random choices repeat from input to input.
    engine::Random::seed(1);
}

// The scene list comes from the settings, so they must be loaded first. A harness may replace the
// scene source afterwards, as the remote replies one does.
std::unique_ptr<engine::Engine> makeEngine() {
    auto e = std::make_unique<engine::Engine>();
    engine::SystemOptions systems; // no drawing, no sound card, no OpenAL
    systems.width = kWidth;
    systems.height = kHeight;
    engine::addSystems(*e, systems);
    e->setSceneSource(engine::Layout::sceneSource(engine::Settings::getStringList("buildScenes")));
    return e;
}

// The folder lives as long as the process: a fuzz run ends with exit(), which destroys it.
struct ScratchFolder {
    std::filesystem::path path;
    // The process id keeps harnesses running side by side apart: process 4321 gets "gd-fuzz-4321".
    ScratchFolder() : path(std::filesystem::temp_directory_path() / ("gd-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        // The error-code overload does not throw on a file-system error, which would otherwise end
        // the process from within a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

// A repeated name overwrites the previous input. The stream closes on return, so the caller can
// open the file at once.
std::filesystem::path writeScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::filesystem::path p = scratchFolder() / name;
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", p.c_str());
        std::abort();
    }
    return p;
}

void stepFrames(engine::Engine& e, int frames, float dt) {
    for (int i = 0; i < frames; ++i) e.step(dt);
}

} // namespace gdfuzz
