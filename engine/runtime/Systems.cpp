// Builds an engine's platform systems in frame order (see Systems.h for the order and why).
#include "engine/runtime/Systems.h"

#include "engine/core/Engine.h"
#include "engine/core/ScreenSize.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Window.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
template <class T>
T* add(Engine& engine, std::unique_ptr<T> system) {
    T* raw = system.get();
    engine.addSystem(std::move(system));
    return raw;
}
} // namespace

Systems addSystems(Engine& engine, const SystemOptions& options) {
    const SystemSet& which = options.systems;
    Systems s;
    if (which.host) s.host = add(engine, std::make_unique<HostSystem>());
    if (which.render) {
        s.render =
            add(engine, createRenderSystem(options.render, options.width, options.height, options.renderOptions));
        if (Window* window = s.render->window(); window && which.input)
            window->setEventListener(&Input::handleSdlEvent);
    } else {
        // No render system publishes a size, so the engine's screen is the one asked for.
        engine.context().get<ScreenSize>().set(options.width, options.height);
    }
    if (which.input) s.input = add(engine, std::make_unique<InputSystem>());
    if (which.ui) s.ui = add(engine, std::make_unique<UISystem>());
    if (which.physics) s.physics = &PhysicsWorld::install(engine);
    if (which.audio)
        s.audio = add(engine, options.loopback ? AudioSystem::createLoopback(options.loopback->sampleRate,
                                                                             options.loopback->channels)
                                               : AudioSystem::open(options.audio));
    return s;
}

} // namespace engine
