// Builds an engine's platform systems in frame order (see Systems.h for the order and why).
#include "engine/runtime/Systems.h"

#include "engine/core/Engine.h"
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
    Systems s;
    s.host = add(engine, std::make_unique<HostSystem>());
    s.render = add(engine, createRenderSystem(options.render, options.width, options.height, options.renderOptions));
    if (Window* window = s.render->window()) window->setEventListener(&Input::handleSdlEvent);
    s.input = add(engine, std::make_unique<InputSystem>());
    s.ui = add(engine, std::make_unique<UISystem>());
    s.physics = &PhysicsWorld::install(engine);
    s.audio = add(engine, AudioSystem::open(options.audio));
    return s;
}

} // namespace engine
