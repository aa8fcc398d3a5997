// Window: the SDL2 window with its OpenGL context, and the SDL event pump. A visible window is
// resizable, high-DPI aware (its drawable size in pixels may exceed its size in window units)
// and toggles fullscreen on F11. An offscreen window uses SDL's "offscreen" video driver (no
// display needed) and is only there to carry the GL context.
//
// The pump forwards every SDL event to the event listener (the program points it at
// Input::handleSdlEvent) and reacts to some itself: the player leaving — the window losing focus,
// being minimised, or the application going to the background — sends the application pause to
// the engine's components, once; coming back (focused, not minimised, in the foreground) sends
// the resume; closing the window (or SDL_QUIT) sends the application quit and asks the program
// to quit (Application::quit), once. Hiding the window (a browser tab going to the background)
// counts as minimising it.
//
// Threading: main thread only. One window per process at a time (SDL's video driver is
// process-wide).
#pragma once

#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Window {
public:
    struct Options {
        int width = 1280; // window units (offscreen: pixels)
        int height = 720;
        std::string title = "Gobbledorf";
        bool offscreen = false;
        bool vsync = true;        // visible windows only
        bool gles = false;        // ask for OpenGL ES 3.0 instead of OpenGL 3.3 core
        bool depthBuffer = false; // a depth buffer in the window's framebuffer (drawn into directly)
    };

    // Opens the window and makes its GL context current. Throws std::runtime_error with SDL's
    // reason when the video driver, the window or the context cannot be had.
    explicit Window(const Options& options);
    ~Window();
    // True when a visible window can be had: an X11 or Wayland display on the desktop (DISPLAY
    // or WAYLAND_DISPLAY set), always in the browser (the page's canvas).
    static bool displayAvailable();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Receives every event the pump takes from SDL, before the window handles it.
    void setEventListener(std::function<void(const SDL_Event&)> listener);
    // Takes every pending SDL event.
    void pumpEvents();
    // Handles one event as the pump would (tests feed synthetic events through it).
    void handleEvent(const SDL_Event& event);

    // Size in window units, and the drawable size in pixels (what the renderer fills).
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;

    bool offscreen() const { return options_.offscreen; }
    bool fullscreen() const;
    void setFullscreen(bool on);
    bool focused() const { return focused_; }
    bool minimized() const { return minimized_; }
    // Not focused, minimised or in the background: the application pause has been sent.
    bool away() const { return !focused_ || minimized_ || background_; }
    // True once closing the window has sent the application quit to the components (so the
    // program does not send it a second time when it ends).
    bool quitSent() const { return quitSent_; }

    // Shows the back buffer (visible windows; nothing offscreen).
    void swap();
    // Whether the window was shown, uncovered, restored or resized since the last call: what it
    // showed may be gone and must be drawn again.
    bool takeExposed() {
        const bool was = exposed_;
        exposed_ = false;
        return was;
    }

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; } // SDL_GLContext
    bool gles() const { return options_.gles; }

private:
    Options options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    std::function<void(const SDL_Event&)> listener_;
    bool focused_ = true;
    bool minimized_ = false;
    bool background_ = false;
    bool quitSent_ = false;
    bool exposed_ = true;
};

} // namespace engine
