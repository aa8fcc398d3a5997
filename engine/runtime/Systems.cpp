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
    // The pointer is taken before the move empties the unique_ptr; the engine owns the system
    // afterwards, so the result is valid only while the engine keeps it.
    T* raw = system.get();
    engine.addSystem(std::move(system));
    return raw;
}
} // namespace

// The order of these blocks is the order in which the hooks run, so a new system has to be placed
// with care.
Systems addSystems(Engine& engine, const SystemOptions& options) {
    const SystemSet& which = options.systems;
    Systems s;
    if (which.host) s.host = add(engine, std::make_unique<HostSystem>());
    if (which.render) {
        s.render =
            add(engine, createRenderSystem(options.render, options.width, options.height, options.renderOptions));
        // A render system may have no window, and then there is nothing to connect.
        if (Window* window = s.render->window(); window && which.input)
            window->setEventListener(&Input::handleSdlEvent);
    } else {
        // No render system publishes a size, so the engine's screen is the one asked for.
        engine.context().get<ScreenSize>().set(options.width, options.height);
    }
    if (which.input) s.input = add(engine, std::make_unique<InputSystem>());
    if (which.ui) s.ui = add(engine, std::make_unique<UISystem>());
    if (which.physics) s.physics = &PhysicsWorld::install(engine);
    // A loopback format takes precedence, and options.audio is then not used.
    if (which.audio)
        s.audio = add(engine, options.loopback ? AudioSystem::createLoopback(options.loopback->sampleRate,
                                                                             options.loopback->channels)
                                               : AudioSystem::open(options.audio));
    return s;
}

Systems carrySystems(Engine& from, Engine& to) {
    Systems s;
    // Both are taken out of the old engine first but added in their usual places below, which
    // keeps the frame order. A null pointer means there was none to move.
    std::unique_ptr<RenderSystem> render = from.releaseSystem(from.system<RenderSystem>());
    std::unique_ptr<AudioSystem> audio = from.releaseSystem(from.system<AudioSystem>());
    if (from.system<HostSystem>()) s.host = add(to, std::make_unique<HostSystem>());
    if (render) {
        s.render = add(to, std::move(render));
        s.render->publishSize();
    } else {
        // Without a render system to publish a size, the old engine's screen size is copied
        // across.
        to.context().get<ScreenSize>() = from.context().get<ScreenSize>();
    }
    // The moved window keeps its listener, which is a plain function not bound to either engine,
    // so it needs no reconnecting.
    if (from.system<InputSystem>()) s.input = add(to, std::make_unique<InputSystem>());
    if (from.system<UISystem>()) s.ui = add(to, std::make_unique<UISystem>());
    if (from.system<PhysicsWorld>()) s.physics = &PhysicsWorld::install(to);
    if (audio) s.audio = add(to, std::move(audio));
    return s;
}

} // namespace engine
