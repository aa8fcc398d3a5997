// The UI pass: pointer presses and clicks on the canvas, canvas drawing, the immediate GUI's
// frame state.
#include "engine/ui/UISystem.h"

#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextRaster.h"

namespace engine {

// Turns the frame's input into overlay, press and click handling, then turns the canvas into
// screen quads. At the start of a frame the GUI state is reset and the overlay stack is settled
// first, because its result decides whether the canvas may receive the pointer. A press remembers
// its button in pressed_, and a later release compares that button with whatever is then under the
// pointer. Drawing uses the RenderSystem looked up here, so renderScene and emitGuiQuad depend on
// this having run in the same frame.
void UISystem::beginFrame() {
    render_ = Engine::current().system<RenderSystem>();
    const int w = Screen::width(), h = Screen::height();
    const Vector3 mp = Input::mousePosition();

    gui_.matrix = Matrix4x4::identity();
    gui_.color = Color::white();
    gui_.quads.clear();
    gui_.screenWidth = w;
    gui_.screenHeight = h;
    // Flips y from a bottom-left to a top-left origin: at height 600, a mouse y of 100 becomes
    // 500.
    gui_.pointer = {mp.x, static_cast<float>(h) - mp.y};
    gui_.down = Input::getMouseButtonDown(0);
    gui_.held = Input::getMouseButton(0);
    gui_.up = Input::getMouseButtonUp(0);
    if (gui_.down) {
        gui_.pressAt = gui_.pointer;
        gui_.pressValid = true;
        gui_.pressTime = Time::realtimeSinceStartup();
    }

    handlePointer(handleOverlays());
}

bool UISystem::handleOverlays() {
    std::erase_if(overlays_, [](const OpenOverlay& o) { return !o.owner; });
    if (overlays_.empty()) return false;
    if (Input::useBackKey()) {
        // A copy: the handler usually closes its overlay, which removes this entry.
        std::function<void()> onBack = overlays_.back().onBack;
        if (onBack) onBack();
    }
    // Stays true even if the back handler has just closed the last overlay, so a press in this
    // same frame still does not reach the canvas.
    return true;
}

void UISystem::openOverlay(Component& owner, std::function<void()> onBack) {
    // Reopening removes the old entry first, so an owner has one entry, now topmost and with a new
    // opening time.
    closeOverlay(owner);
    overlays_.push_back({Ref<Component>(&owner), std::move(onBack), Time::realtimeSinceStartup()});
}

void UISystem::closeOverlay(const Component& owner) {
    std::erase_if(overlays_, [&](const OpenOverlay& o) { return !o.owner || o.owner.get() == &owner; });
}

bool UISystem::overlayOpen(const Component& owner) const {
    return std::any_of(overlays_.begin(), overlays_.end(),
                       [&](const OpenOverlay& o) { return o.owner.get() == &owner; });
}

float UISystem::overlayOpenedAt(const Component& owner) const {
    for (const OpenOverlay& o : overlays_)
        if (o.owner.get() == &owner) return o.openedAt;
    return 0.0f;
}

const Component* UISystem::topmostOverlay() const {
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
        if (it->owner) return it->owner.get();
    return nullptr;
}

void UISystem::handlePointer(bool modal) {
    const Vector3 mp = Input::mousePosition();
    const Vector2 p{mp.x, mp.y};
    pressTaken_ = false;
    // pressHeld_ outlives the release by the rest of that frame, so code running later in it still
    // sees the press as the canvas's.
    if (heldEndsNow_) {
        pressHeld_ = false;
        heldEndsNow_ = false;
    }

    if (Input::getMouseButtonDown(0)) {
        // Under an overlay a press belongs to the overlay: no element gets it, and it is taken.
        CanvasElement* hit = modal ? nullptr : Canvas::elementAt(p);
        pressTaken_ = modal || hit != nullptr;
        pressHeld_ = pressTaken_;
        // An element without a button still takes the press, but leaves nothing to click on
        // release.
        pressed_ = hit ? Ref<Button>(buttonFor(*hit)) : Ref<Button>();
    }
    if (Input::getMouseButtonUp(0)) {
        Button* b = pressed_.get();
        // Cleared before click() runs, so the handler already finds no press in progress.
        pressed_.reset();
        heldEndsNow_ = pressHeld_;
        // An overlay opened between press and release cancels the click, as does a button disabled
        // in the meantime.
        if (b && !modal && b->isActiveAndEnabled() && b->interactable) {
            CanvasElement* hit = Canvas::elementAt(p);
            if (hit && buttonFor(*hit) == b) {
                Log::debug("click: " + b->transform().path());
                b->click();
            }
        }
    }

    // Worked out afresh each frame: sliding off the button shows it released, and sliding back
    // shows it pressed again.
    shownPressed_.reset();
    if (Button* b = pressed_.get(); b && b->interactable && Input::getMouseButton(0)) {
        CanvasElement* hit = Canvas::elementAt(p);
        if (hit && buttonFor(*hit) == b) shownPressed_ = Ref<Button>(b);
    }
}

void UISystem::renderScene() {
    const int w = Screen::width(), h = Screen::height();
    // Cleared before the early return, so a skipped frame reports no quads instead of the previous
    // frame's.
    canvasQuads_.clear();
    if (render_ && !render_->drawListWanted()) return; // nobody looks at this frame
    for (CanvasElement* e : Canvas::elementsInDrawOrder()) e->appendQuads(canvasQuads_, w, h);
    if (render_)
        for (const ScreenQuad& q : canvasQuads_) render_->drawScreenQuad(q);
}

void UISystem::present() { TextRaster::endFrame(); }

const std::shared_ptr<Texture>& UISystem::whiteTexture() {
    if (!white_) white_ = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    return white_;
}

void UISystem::emitGuiQuad(ScreenQuad q) {
    if (render_) render_->drawScreenQuad(q);
    gui_.quads.push_back(std::move(q));
}

} // namespace engine
