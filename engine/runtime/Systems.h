// The one place that builds an engine's platform systems, in frame order. The program, the fuzz
// harnesses and the test context use it, so every engine runs its system hooks in the same order.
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
#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class Engine;
class HostSystem;
class InputSystem;
class UISystem;
class PhysicsWorld;

struct SystemOptions {
    // Window draws in a visible window (falling back to offscreen), Offscreen draws with GL into
    // a hidden one, Null draws nothing (see RenderMode).
    RenderMode render = RenderMode::Null;
    // The window's size in window units, or the headless frame size, in pixels.
    int width = 1280;
    int height = 720;
    RenderOptions renderOptions;
    // The sound card, or a silent device; without OpenAL the tracked stand-in (see AudioSystem).
    AudioSystem::Options audio{.useDefaultDevice = false, .useOpenAL = false};
};

// What addSystems added; the engine owns every one of them.
struct Systems {
    HostSystem* host = nullptr;
    RenderSystem* render = nullptr;
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    PhysicsWorld* physics = nullptr;
    AudioSystem* audio = nullptr;
};

// Adds the systems above to `engine`, in that order, to an engine that has none of them yet. The
// render system's window (if any) sends its events to Input::handleSdlEvent.
Systems addSystems(Engine& engine, const SystemOptions& options = {});

} // namespace engine
