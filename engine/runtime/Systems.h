// The one place that builds an engine's platform systems, in frame order. The program, the fuzz
// harnesses, the test context and the benchmarks use it, so every engine runs its system hooks in
// the same order, whichever of the systems it has.
//
// The order is the order the hooks run in each frame (Engine.h lists the frame):
//  1. HostSystem    host messages that arrived since the last frame are delivered first, before
//                   anything else of the frame runs;
//  2. RenderSystem  pumps the window's events (to Input::handleSdlEvent) and publishes the
//                   drawable size, so the input it queues and the size it reads are this frame's;
//  3. InputSystem   latches the queued events: every reader from here on sees this frame's input;
//  4. UISystem      hits the latched pointer against the canvas (clicks run here, before any
//                   update); at renderScene it queues the canvas after the 3D scene is drawn;
//  5. PhysicsWorld  steps at fixedStep and reports contacts;
//  6. AudioSystem   last: plays what the frame asked for.
// A program's own systems (the developer overlay) go after these, so they draw over everything.
//
// The program adds all six. A test or a benchmark may ask for fewer (SystemOptions::systems): a
// system left out is absent (its slot in the engine's context stays empty), and the others keep
// their places in the order above.
#pragma once

#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class Engine;
class HostSystem;
class InputSystem;
class UISystem;
class PhysicsWorld;

// Which of the systems above to add; all of them by default.
struct SystemSet {
    bool host = true;
    bool render = true;
    bool input = true;
    bool ui = true;
    bool physics = true;
    bool audio = true;

    // None of them, to name the few a benchmark or a test wants:
    //   SystemSet s = SystemSet::none(); s.render = true;
    static constexpr SystemSet none() { return {false, false, false, false, false, false}; }
};

// The format of a loopback audio device (AudioSystem::createLoopback).
struct LoopbackFormat {
    int sampleRate = 44100; // Hz
    int channels = 2;       // 1 (mono) or 2 (stereo, interleaved)
};

struct SystemOptions {
    SystemSet systems;
    // Window draws in a visible window (falling back to offscreen), Offscreen draws with GL into
    // a hidden one, Null draws nothing (see RenderMode).
    RenderMode render = RenderMode::Null;
    // The window's size in window units, or the headless frame size, in pixels. Without a render
    // system it is the engine's screen size (engine::Screen, the input layer) as it is.
    int width = 1280;
    int height = 720;
    RenderOptions renderOptions;
    // The sound card, or a silent device; without OpenAL the tracked stand-in (see AudioSystem).
    AudioSystem::Options audio{.useDefaultDevice = false, .useOpenAL = false};
    // When given, a loopback device of this format instead, mixed only by
    // AudioSystem::renderSamples (tests that listen to what was played).
    std::optional<LoopbackFormat> loopback;
};

// What addSystems added (nullptr for a system left out); the engine owns every one of them.
struct Systems {
    HostSystem* host = nullptr;
    RenderSystem* render = nullptr;
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    PhysicsWorld* physics = nullptr;
    AudioSystem* audio = nullptr;
};

// Adds the systems `options` names to `engine`, in the order above, to an engine that has none of
// them yet. With the input system, the render system's window (if any) sends its events to
// Input::handleSdlEvent; without it nothing would take them from the input queue, so the window
// keeps them. A loopback device that OpenAL cannot make throws std::runtime_error (and a bad
// format std::invalid_argument), as AudioSystem::createLoopback does.
Systems addSystems(Engine& engine, const SystemOptions& options = {});

// A new run of the program in the same window: gives `to`, an engine that has no systems yet,
// the systems `from` has, in the same order: the render system (its window, GL context and
// the GPU copies of assets) and the audio system (its open device) are moved over, the others
// (host, input, UI, physics) are made anew, so `to` starts with no input held, no bodies and no
// overlays. `to` must be the current engine; the render system publishes its size to it at once.
// The systems a program adds after these (the developer overlay) are its own to move.
Systems carrySystems(Engine& from, Engine& to);

} // namespace engine
