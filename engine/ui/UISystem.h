// UISystem: the canvas and immediate-GUI pass of the frame. One per engine, after the
// RenderSystem and the InputSystem (it reads the input they latch at the start of the frame);
// engine::addSystems (engine/runtime/Systems.h) adds it there.
//
// beginFrame: the pointer against the canvas as it was last drawn — a press goes to the topmost
//   element under it, a release on the same Button clicks it (handlers run here, before any
//   update); while an overlay is open (Overlay.h) presses go to no element and the back key to
//   the topmost overlay; the immediate GUI's matrix and colour are reset.
// renderScene: the canvas, in hierarchy order, is queued on the RenderSystem as screen quads
//   (drawn over the 3D frame). Immediate-GUI draws made during onGUI are queued as they are
//   made, so they land on top of the canvas; the RenderSystem draws the queue at its endGUI and
//   a capture in present() sees all of it. A frame whose draw list nobody wants
//   (RenderSystem::drawListWanted: drawing off, or the null backend not recording) queues no
//   canvas.
// present: forgets text pictures that have not been drawn for a while.
// Without a RenderSystem (or with the null backend) layout, hit testing and clicks work the
// same; canvasQuads()/guiQuads() show what would have been drawn (with the null backend, while it
// records).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/Button.h"

namespace engine {

class RenderSystem;

class UISystem final : public EngineSystem {
public:
    void beginFrame() override;
    void renderScene() override;
    void present() override;

    // See Canvas::pressTakenThisFrame / pressHeldByElement.
    bool pressTakenThisFrame() const { return pressTaken_; }
    bool pressHeldByElement() const { return pressHeld_; }
    // The button drawn pressed this frame (held down under the pointer), or nullptr.
    const Button* buttonShownPressed() const { return shownPressed_.get(); }

    // This frame's quads (screen pixels, origin bottom-left): the canvas, then the immediate
    // GUI so far. Texture pointers keep their pictures alive.
    const std::vector<ScreenQuad>& canvasQuads() const { return canvasQuads_; }
    const std::vector<ScreenQuad>& guiQuads() const { return gui_.quads; }

    // The immediate GUI's frame state (used by the GUI functions).
    struct GuiFrame {
        Matrix4x4 matrix;
        Color color = Color::white();
        std::vector<ScreenQuad> quads;
        int screenWidth = 1, screenHeight = 1;
        Vector2 pointer; // top-left origin
        bool down = false, held = false, up = false;
        Vector2 pressAt; // where the last press went down (top-left origin)
        bool pressValid = false;
        float pressTime = 0; // when it went down, Time::realtimeSinceStartup()
    };
    GuiFrame& gui() { return gui_; }

    // The overlay stack (see Overlay.h), bottom first.
    void openOverlay(Component& owner, std::function<void()> onBack);
    void closeOverlay(const Component& owner);
    bool overlayOpen(const Component& owner) const;
    // When the owner's overlay opened (Time::realtimeSinceStartup()); 0 when it is not open.
    float overlayOpenedAt(const Component& owner) const;
    // The topmost overlay's owner still alive, or nullptr.
    const Component* topmostOverlay() const;
    // A white pixel, for plates and dimming drawn in a colour.
    const std::shared_ptr<Texture>& whiteTexture();
    // Records a GUI quad and queues it on the RenderSystem, if there is one.
    void emitGuiQuad(ScreenQuad q);

private:
    void handlePointer(bool modal);
    // Drops overlays whose owner is gone; then gives a back-key press to the topmost one.
    bool handleOverlays();

    struct OpenOverlay {
        Ref<Component> owner;
        std::function<void()> onBack;
        float openedAt = 0;
    };
    std::vector<OpenOverlay> overlays_;

    Ref<Button> pressed_; // the button the current press went down on
    Ref<Button> shownPressed_;
    bool pressTaken_ = false;
    bool pressHeld_ = false;
    bool heldEndsNow_ = false; // the press was released last frame
    std::vector<ScreenQuad> canvasQuads_;
    GuiFrame gui_;
    RenderSystem* render_ = nullptr; // found each frame; not owned
    std::shared_ptr<Texture> white_;
};

} // namespace engine
