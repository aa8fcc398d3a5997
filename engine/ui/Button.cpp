// Button click dispatch through the registry's methods, and its pressed and disabled looks.
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {

void ClickBinding::describe(RecordFields<ClickBinding>& r) {
    r.field("object", &ClickBinding::object)
        .field("method", &ClickBinding::method)
        .field("passItem", &ClickBinding::passItem);
}

// Does not test interactable, so a direct call runs the bindings of a disabled button as well.
void Button::click() {
    const std::string where = "button '" + transform().path() + "'";
    // A copy: a handler may change the bindings (or load a screen that does).
    const std::vector<ClickBinding> bindings = onClick;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ClickBinding& b = bindings[i];
        GameObject* target = b.object.get();
        if (!target) {
            Log::warning(where + ": onClick " + std::to_string(i) + " (" + b.method +
                         ") has no object (none or destroyed); skipped");
            continue;
        }
        // Snapshot: a handler may add components to the object.
        std::vector<Component*> components;
        for (const auto& c : target->components()) components.push_back(c.get());
        bool called = false;
        // Every component with a matching method is called, not just the first, so one binding can
        // run several handlers.
        for (Component* c : components) {
            const TypeInfo* t = c->typeInfo();
            const MethodInfo* m = t ? t->findMethod(b.method) : nullptr;
            if (!m) continue;
            // The passed item comes first, then the plain call, then a null item. A binding with
            // passItem whose method takes no argument therefore still runs, through call.
            if (b.passItem && m->callObject) {
                m->callObject(*c, pressedItem(*m));
            } else if (m->call) {
                m->call(*c);
            } else if (m->callObject) {
                m->callObject(*c, nullptr);
            } else {
                // Leaves called unset, so an object whose only match takes a text ends in the
                // error below.
                continue; // takes a text: not a click handler
            }
            called = true;
        }
        if (!called)
            Log::error(where + ": onClick " + std::to_string(i) + ": no component of '" + target->transform().path() +
                       "' has a method '" + b.method + "' that a click can call");
    }
}

Component* Button::pressedItem(const MethodInfo& handler) const {
    // The first component of this object of the type the handler takes.
    for (const auto& c : gameObject().components())
        if (handler.accepts && handler.accepts(c.get())) return c.get();
    // The handler is still called in this case, with a null pointer, so it must accept one.
    return nullptr;
}

// The press state lives in the UISystem, which names one button at a time; without an engine or
// UISystem nothing counts as pressed.
bool Button::isPressed() const {
    if (!Engine::hasCurrent()) return false;
    const UISystem* ui = Engine::current().system<UISystem>();
    return ui && ui->buttonShownPressed() == this;
}

std::shared_ptr<Texture> Button::shownTexture(const std::shared_ptr<Texture>& own) const {
    // Being disabled outranks being pressed. A state without its own texture falls back to the
    // Image's, and shownTint then marks the state by colour.
    if (!interactable) return disabledTexture ? disabledTexture : own;
    if (isPressed() && pressedTexture) return pressedTexture;
    return own;
}

// Mirrors the choices in shownTexture, so a state shows either its texture or its tint, not both.
// A pressed button with no pressedTexture shows its own picture multiplied by pressedColor.
Color Button::shownTint() const {
    if (!interactable) return disabledTexture ? Color::white() : disabledColor;
    if (isPressed() && !pressedTexture) return pressedColor;
    return Color::white();
}

void Button::describe(Describe<Button>& d) {
    d.field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .field("pressedTexture", &Button::pressedTexture)
        .field("disabledTexture", &Button::disabledTexture)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

// Searches from the element's own object upwards. Disabled Button components are passed over, so
// the press can reach one further up, but one that is merely not interactable still stops the
// search and takes the press.
Button* buttonFor(const CanvasElement& element) {
    for (const Transform* t = &element.transform(); t; t = t->parent())
        for (Button* b : t->gameObject().getComponents<Button>())
            if (b->enabled()) return b;
    return nullptr;
}

} // namespace engine
