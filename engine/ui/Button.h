// Button: makes canvas elements clickable. A press and a release of the pointer on the same
// button (see Canvas.h for which element a pointer hits) calls its onClick bindings, in order.
// A Button has no rectangle of its own: a press on an element (Image, Text) goes to the first
// enabled Button on that element's object or up its parents, so a label child passes presses
// to its button. The UISystem dispatches; Button only holds the bindings and the looks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

namespace engine {

class CanvasElement;

// One click handler: the registered method `method` of every component of `object` that has
// one. With passItem, a method that takes a component pointer receives the pressed item (see
// Button::pressedItem); otherwise it is called with no argument (nullptr for such a method).
// Layout: { "object": "Screen", "method": "OnSelectedEvent", "passItem": true }.
struct ClickBinding {
    Ref<GameObject> object;
    std::string method;
    bool passItem = false;
    static void describe(RecordFields<ClickBinding>& r);
};

class Button final : public Component {
public:
    // Layout fields: "onClick", "interactable", "pressedTexture", "disabledTexture",
    // "pressedColor", "disabledColor".
    std::vector<ClickBinding> onClick;
    // A button that is not interactable still takes presses (nothing under it gets them) but
    // calls nothing, and shows its disabled look.
    bool interactable = true;
    // Shown on the object's Image while the button is held down under the pointer / while it
    // is not interactable. Without one the Image's own texture is shown, tinted by the colour.
    std::shared_ptr<Texture> pressedTexture;
    std::shared_ptr<Texture> disabledTexture;
    Color pressedColor{0.82f, 0.82f, 0.82f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.75f};

    // Calls every binding now, as a click does; logs and skips bindings whose object is gone
    // or has no such method.
    void click();
    // The component handed to a passItem binding: the first component of this object of the
    // type the handler takes (the GUI item the object carries); nullptr when there is none.
    Component* pressedItem(const MethodInfo& handler) const;
    // Held down: pressed, the pointer still held and still over this button.
    bool isPressed() const;

    // What the object's Image shows in the current state, given its own texture, and the tint
    // multiplied into its colour.
    std::shared_ptr<Texture> shownTexture(const std::shared_ptr<Texture>& own) const;
    Color shownTint() const;

    static void describe(Describe<Button>& d);
};

// The Button that a press on `element` goes to: the first enabled Button on the element's
// object or its parents; nullptr when there is none.
Button* buttonFor(const CanvasElement& element);

} // namespace engine
