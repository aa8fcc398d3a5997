// Overlays: modal layers that a component draws with the immediate GUI over everything (a
// leaderboard card, an ad card, a question). While any overlay is open it holds the input: a
// press reaches no canvas element and counts as taken (Canvas::pressTakenThisFrame), so neither
// a button nor a swipe under the overlay sees it; only the immediate GUI (the overlay's own
// buttons) reacts. The back key goes to the topmost overlay first: its onBack runs at the start
// of the frame and the key is used up (Input::useBackKey), so nothing under the overlay sees it.
//
// The overlays live in the current engine's UISystem; without one, open() does nothing (logged
// once by the GUI) and anyOpen() is false. An overlay whose owner is destroyed is closed. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace engine::Overlay {

// Opens an overlay for `owner` on top of the others (an open one moves to the top). `onBack`
// runs when the back key goes down while it is the topmost; empty: the key is only used up.
// Does not own the owner.
void open(Component& owner, std::function<void()> onBack = {});
// Closes the owner's overlay, wherever it is in the stack; nothing when it has none.
void close(const Component& owner);
bool isOpen(const Component& owner);
bool isTopmost(const Component& owner);
// How long a card stays deaf to presses once it opens: a tap meant for what lay beneath it is not
// taken as a press on it.
inline constexpr float kSettleSeconds = 0.5f;
// Whether a button of the owner's card that reports a click now may act on it: the card is the
// topmost, and the press went down at least kSettleSeconds after the card opened.
bool takesPress(const Component& owner);
bool anyOpen();

// The rectangle of an overlay's card: a picture of aspect `aspect` (width / height) centred in
// the current screen's safe area, `heightShare` of that area's height tall unless that makes it
// wider than `widthShare` of its width, then that wide. Pixels, origin top-left (the immediate
// GUI's).
Rect card(float aspect, float heightShare, float widthShare);

// A short notice over everything that holds no input ("Link copied", "Achievement unlocked"): white
// text on a dark plate, centred near the top of the safe area, below the HUD's row of controls.
// Drawn by the caller's onGUI in every frame it shows; `fade` (0..1) fades it in or out.
void toast(const std::string& text, float fade = 1.0f);
// Where toast() puts the plate for `text` now (pixels, origin top-left).
Rect toastRect(const std::string& text);
// A white pixel for a card's dimming and plates drawn in a colour (null without a UISystem).
std::shared_ptr<Texture> whiteTexture();

} // namespace engine::Overlay
