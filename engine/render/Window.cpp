// SDL2 window, GL context creation and the event pump.
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/GLDriverPin.h"

namespace engine {

namespace {
// Reads SDL's last error at the moment of the call, so call it before any other SDL function can
// replace that message.
std::string sdlError(const std::string& what) { return what + ": " + SDL_GetError(); }
} // namespace

// A constructor that throws never gets its destructor run, so every failure below undoes by hand
// what has succeeded so far. The driver hint comes first because SDL reads it while the video
// subsystem starts.
Window::Window(const Options& options) : options_(options) {
    // The driver is chosen per window: offscreen explicitly, otherwise whatever the
    // environment (SDL_VIDEODRIVER) or SDL's own order gives.
    if (options_.offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(sdlError("SDL video cannot start"));
    // Without a display SDL falls back on drivers that show nothing; that is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Only a window meant to be seen is refused here; an offscreen one asked for such a driver.
    if (!options_.offscreen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("no display (SDL found only its '" + driver + "' video driver)");
    }

    // GL attributes are global to SDL and outlive a window, so an earlier window's choices are
    // cleared first. They must all be set before the window is created, since it takes its pixel
    // format from them.
    SDL_GL_ResetAttributes();
    if (options_.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own framebuffer, or straight into this one, which then needs depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options_.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    pinGLDriver(); // before SDL loads it for the window
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options_.offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A width or height of zero or less becomes 1.
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options_.width), std::max(1, options_.height), flags);
    if (!window_) {
        // The message is copied before the cleanup, whose own SDL calls could change it.
        std::string why = sdlError("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = sdlError(options_.gles ? "no OpenGL ES 3.0 context" : "no OpenGL 3.3 core context");
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Failing to set the swap interval is not fatal: the window works without it, so it is only
    // logged.
    if (!options_.offscreen && SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0) != 0)
        Log::debug(sdlError("render: the swap interval cannot be set"));
    Log::debug(std::string("render: ") + (options_.offscreen ? "offscreen " : "") + "window " +
               std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) + " on the SDL video driver '" +
               driver + "'");
}

// Looks only at the environment and opens no connection. A variable that is set but empty counts
// as absent.
bool Window::displayAvailable() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
#endif
}

Window::~Window() {
    // Reverse order of creation: the context needs its window, and the window needs the video
    // subsystem.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::setEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }

void Window::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void Window::handleEvent(const SDL_Event& e) {
    // The listener runs first, so it sees the event while focus and the other flags still have
    // their old values.
    if (listener_) listener_(e);
    // Applies one change of focus, minimised or background state; the pause goes out when the
    // player leaves and the resume when the last of the three comes back.
    auto set = [this](bool& flag, bool value) {
        // Compares the combined state before and after, so only a real change is sent. If focus is
        // lost and then the window is minimised, the first event pauses and the second changes
        // nothing; on return, being restored is not enough until focus is back too.
        const bool wasAway = away();
        flag = value;
        if (away() == wasAway) return;
        Log::debug(away() ? "window: the player left; the application pauses"
                          : "window: the player is back; the application resumes");
        // Without a current engine the flags still change, but that pause or resume is not sent
        // later.
        if (Engine::hasCurrent()) Engine::current().sendApplicationPause(away());
    };
    auto close = [this] {
        // With no engine to tell, quitSent_ stays false and a later close can still go through.
        // The flag is set before the components are called, so a close handled during that call
        // does not send the quit again.
        if (quitSent_ || !Engine::hasCurrent()) return;
        quitSent_ = true;
        Engine::current().sendApplicationQuit();
        Application::quit();
    };
    switch (e.type) {
    // SDL can report closing its last window both as a window event and as SDL_QUIT; close() lets
    // just one through.
    case SDL_QUIT: close(); break;
    // The "will" and "did" events come as a pair, and the second finds the flag already set.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: set(background_, true); break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: set(background_, false); break;
    case SDL_WINDOWEVENT:
        // Events for some other window of the process must not change this one's state.
        if (e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        // Stays set until takeExposed() reads it, so several events between two reads ask for one
        // redraw.
        case SDL_WINDOWEVENT_SIZE_CHANGED: exposed_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: set(focused_, false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: set(focused_, true); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: set(minimized_, true); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // A window coming back into view may have lost its contents, so it asks for a redraw
            // as well as ending the minimised state.
            exposed_ = true;
            set(minimized_, false);
            break;
        case SDL_WINDOWEVENT_CLOSE: close(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // Key repeats are ignored, or holding F11 would keep switching back and forth.
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat && !options_.offscreen)
            setFullscreen(!fullscreen());
        break;
    default: break;
    }
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

// In pixels, unlike width(): on a display scaled by two, a 1280-unit window can be 2560 pixels
// wide.
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// The state is asked of SDL each time, not remembered, so it stays right when a switch fails. The
// desktop flag contains the plain fullscreen bit, so either kind of fullscreen gives true.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

// Uses the desktop's own resolution and does not change the display mode. A failure is logged and
// the window stays usable.
void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::warning(sdlError(on ? "render: cannot go fullscreen" : "render: cannot leave fullscreen"));
}

void Window::swap() {
    if (!options_.offscreen) SDL_GL_SwapWindow(window_);
}

} // namespace engine
