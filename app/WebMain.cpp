// Entry point of the browser build. The page passes its query (autoplay, seed, seconds) as the
// command line; frames run on the browser's animation frames, each one step of the program. The
// page reads the --summary object through gd_web_summary (and, for tests that play by real input,
// where the birds in flight are through gd_web_birds) and delivers the browser's back gesture
// through gd_web_back, the page going to the background through gd_web_hidden and its safe-area
// insets through gd_web_safe_area. The name card's text field is an input of the page's over the
// card (gd_page_name_field_*), whose text comes back through gd_web_name_text, gd_web_name_submit
// and gd_web_name_cancel.
#include <SDL.h>
#include <emscripten.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Program.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/host/Browser.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "framework/social/BrowserShareTarget.h"
#include "framework/social/NamePrompt.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/screens/ExternalBrowser.h"
#include "game/session/StatusOfGame.h"

// The page's hooks (page.js): the program is running, and the run is over.
// clang-format off
EM_JS(void, gd_page_program_start, (), {
    if (Module.onProgramStart) Module.onProgramStart();
});
// clang-format on
// clang-format off
EM_JS(void, gd_page_program_end, (int code, const char* why), {
    if (Module.onProgramEnd) Module.onProgramEnd(code, UTF8ToString(why));
});
// clang-format on

// The name card's field: the page puts its input over RECT (drawable pixels, origin top-left)
// holding TEXT, and takes it away.
// clang-format off
EM_JS(void, gd_page_name_field_open, (double x, double y, double w, double h, const char* text), {
    if (Module.onNameField) Module.onNameField(x, y, w, h, UTF8ToString(text));
});
EM_JS(void, gd_page_name_field_close, (), {
    if (Module.onNameFieldClose) Module.onNameFieldClose();
});
// clang-format on

namespace {

std::unique_ptr<gd::Program> program;
double lastFrameMs = 0;
bool ended = false;
std::string hookText; // the last answer of a test hook, kept for the caller to read

// Tells the page the run is over (a limit, a quit, or a failure), with the exit code.
void reportEnd(int code, const std::string& why) {
    ended = true;
    gd_page_program_end(code, why.c_str());
}

void frame() {
    try {
        if (!program->running()) {
            emscripten_cancel_main_loop();
            reportEnd(program->finish(), "");
            return;
        }
        const double now = emscripten_get_now();
        // The first frame, and a frame after the tab was hidden, count as one frame at 60 Hz; the
        // engine caps long frames itself.
        const float dt = lastFrameMs > 0 ? static_cast<float>((now - lastFrameMs) / 1000.0) : 1.0f / 60.0f;
        lastFrameMs = now;
        program->step(dt);
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        std::cerr << "gobbledorf: " << e.what() << "\n";
        reportEnd(1, e.what());
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* gd_web_summary() {
    hookText = program ? program->summary().dump() : "{}";
    return hookText.c_str();
}

// The birds in flight that can still be flicked: [{"x","y","z"}] with x and y in drawable pixels
// from the top-left corner and z the bird's depth in the world.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gd_web_birds() {
    nlohmann::json birds = nlohmann::json::array();
    gd::StatusOfGame* status = gd::StatusOfGame::instance.get();
    gd::AIGenerationManager* launcher = status ? status->_aiGenerationManager.get() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    if (program && launcher && cam) {
        for (auto& ref : launcher->_ai) {
            engine::GameObject* bird = ref.get();
            if (!bird || launcher->isLoaded(bird)) continue;
            auto* ai = bird->getComponent<gd::AIManager>();
            if (!ai || ai->_isFlicked || ai->isCollided) continue;
            const engine::Vector3 at = cam->worldToScreenPoint(bird->transform().position());
            if (at.z <= 0) continue;
            birds.push_back({{"x", at.x},
                             {"y", static_cast<float>(engine::Screen::height()) - at.y},
                             {"z", bird->transform().position().z}});
        }
    }
    hookText = birds.dump();
    return hookText.c_str();
}

// The page went to the background. The window hears of it now rather than at the next frame,
// which comes only once the page shows again (and a phone may close a background page first).
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_hidden() {
    engine::Window* window = program && !ended ? program->window() : nullptr;
    if (!window) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window->sdlWindow());
    e.window.event = SDL_WINDOWEVENT_HIDDEN;
    window->handleEvent(e);
}

// The page's name field: its text as it changes, Enter, and Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_name_text(const char* text) {
    if (gd::NamePrompt* prompt = program && !ended ? gd::NamePrompt::instance.get() : nullptr) prompt->setText(text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_name_submit(const char* text) {
    if (gd::NamePrompt* prompt = program && !ended ? gd::NamePrompt::instance.get() : nullptr) prompt->submit(text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_name_cancel() {
    if (gd::NamePrompt* prompt = program && !ended ? gd::NamePrompt::instance.get() : nullptr) prompt->Close();
}

// The page's safe-area insets (env(safe-area-inset-*): a notch, rounded corners), in drawable
// pixels, at the start and after every resize.
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_safe_area(float top, float right, float bottom, float left) {
    if (!program || ended) return;
    engine::Screen::setSafeArea({top, right, bottom, left});
}

// The browser's back gesture: the back key, pressed and released in the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void gd_web_back() {
    if (!program || ended) return;
    engine::Input::injectKey(engine::KeyCode::AndroidBack, true);
    engine::Input::injectKey(engine::KeyCode::AndroidBack, false);
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gd::ParseResult parsed = gd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "gobbledorf: " << parsed.error << "\n";
        reportEnd(2, parsed.error);
        return 2;
    }
    gd::ShareTargets::install(gd::makeBrowserShareTarget());
    gd::ExternalBrowser::setOpener(&engine::Browser::openUrl);
    gd::NamePrompt::setPageField({[](const engine::Rect& r, const std::string& text) {
                                      gd_page_name_field_open(r.x, r.y, r.width, r.height, text.c_str());
                                  },
                                  [] { gd_page_name_field_close(); }});
    int code = 0;
    try {
        program = gd::Program::start(parsed.options, code);
    } catch (const std::exception& e) {
        std::cerr << "gobbledorf: " << e.what() << "\n";
        reportEnd(1, e.what());
        return 1;
    }
    if (!program) {
        reportEnd(code, "the game could not start");
        return code;
    }
    gd_page_program_start();
    // 0 frames per second: on the browser's animation frames. The runtime stays after main returns.
    emscripten_set_main_loop(&frame, 0, 0);
    return 0;
}
