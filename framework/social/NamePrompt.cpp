// The display-name card.
#include "framework/social/NamePrompt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/online/DisplayName.h"
#include "framework/online/OnlineClient.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
// Runs the name card as one shared string, text_, that is filled, edited and drawn by separate
// methods. Open copies the client's name into it and starts one of two input routes: the page's
// field when its open hook is set, otherwise the engine's own text input, which update reads each
// frame. onGUI draws the card from the same state. Both routes end in submit, which closes the
// card when the client reports no problem. The page hooks live in a function-local static, built
// on first use, so they can be installed before a card exists.
NamePrompt::PageField& pageField() {
    static NamePrompt::PageField f;
    return f;
}
// Panel picture units (640 x 460) to GUI pixels of the card.
engine::Rect inCard(float x, float y, float w, float h) {
    const engine::Rect card = NamePrompt::cardRect();
    // Both axes use the width's scale, so positions fit while the card keeps its 640:460 shape. On
    // a card 960 wide u is 1.5, and the field's x of 70 lands 105 pixels from the card's left
    // edge.
    const float u = card.width / 640.0f;
    return {card.x + x * u, card.y + y * u, w * u, h * u};
}
} // namespace

void NamePrompt::describe(engine::Describe<NamePrompt>& d) {
    d.method("Open", &NamePrompt::Open).method("Close", &NamePrompt::Close);
}

// Install the hooks while the card is closed: Open and Close each look at the current ones, so a
// swap in between would end a different input route from the one started.
void NamePrompt::setPageField(PageField field) { pageField() = std::move(field); }

NamePrompt* NamePrompt::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("NamePrompt");
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<NamePrompt>();
    return instance.get();
}

engine::Rect NamePrompt::cardRect() { return engine::Overlay::card(640.0f / 460.0f, 0.62f, 0.92f); }
engine::Rect NamePrompt::fieldRect() { return inCard(70, 170, 500, 80); }
engine::Rect NamePrompt::okButtonRect() { return inCard(230, 330, 180, 90); }
engine::Rect NamePrompt::closeButtonRect() {
    const engine::Rect card = cardRect();
    // The button hangs over the top right corner: on a card 640 wide it is 96 square, reaching
    // 19.2 past the right edge and 14.4 above the top.
    const float side = card.width * 0.15f;
    return {card.xMax() - side * 0.8f, card.y - side * 0.15f, side, side};
}

void NamePrompt::Open() {
    OnlineClient* client = OnlineClient::instance();
    if (!client) return;
    text_ = client->name();
    problem_.clear();
    open_ = true;
    openedFrame_ = engine::Time::frameCount();
    engine::Overlay::open(*this, [this] { Close(); });
    if (pageField().open)
        pageField().open(fieldRect(), text_);
    else
        engine::Input::setTextInput(true);
}

void NamePrompt::Close() {
    // The OK path, the close button and the overlay's callback all end here, so a repeated call
    // must do nothing, or it could switch off text input turned on elsewhere since.
    if (!open_) return;
    open_ = false;
    engine::Overlay::close(*this);
    if (pageField().close)
        pageField().close();
    else
        engine::Input::setTextInput(false);
}

void NamePrompt::submit(const std::string& name) {
    OnlineClient* client = OnlineClient::instance();
    if (!client) return Close();
    // The trimmed name replaces the field's text even when it is refused, so the player sees
    // exactly what was checked. An empty string from setName means accepted.
    text_ = DisplayName::trimmed(name);
    problem_ = client->setName(text_);
    if (problem_.empty()) Close();
}

void NamePrompt::setText(const std::string& text) {
    // Text arriving after the card has closed is dropped. The cut counts bytes, so it can fall
    // inside a multi-byte character before forDisplay gets it.
    if (open_) text_ = DisplayName::forDisplay(text.substr(0, 64), 64);
}

void NamePrompt::update() {
    if (!open_ || pageField().open || !engine::Overlay::isTopmost(*this)) return;
    caret_ += engine::Time::unscaledDeltaTime();
    // Typed text joins the field up to the longest name, Backspace ('\b') takes the last character
    // away; other control characters never join.
    bool full = false;
    for (char c : engine::Input::typedText()) {
        // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
        // character below.
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '\b') {
            text_ = DisplayName::withoutLastChar(text_);
            full = false;
            continue;
        }
        if (b < 0x20 || b == 0x7f) continue;
        // In UTF-8 the later bytes of a character have 10 as their top bits. The limit is tested
        // on first bytes and the answer kept for the rest, so a character joins whole or not at
        // all: for C3 A9, C3 >> 6 is 3 and is tested, A9 >> 6 is 2 and follows it.
        if ((b >> 6) != 2) full = DisplayName::charCount(text_) >= DisplayName::kMaxChars;
        if (!full) text_ += c;
    }
    // Checked after the loop, so letters typed in the same frame are part of the submitted name.
    if (engine::Input::getKeyDown(engine::KeyCode::Return)) submit(text_);
}

void NamePrompt::onGUI() {
    if (!open_) return;
    // Textures are fetched when the card is first drawn and then kept; a pointer still null is
    // tried again next frame. The single white pixel, stretched and tinted, makes the solid boxes.
    if (!white_) white_ = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    if (!panel_) panel_ = engine::Assets::load<engine::Texture>("panel");
    if (!ok_) ok_ = engine::Assets::load<engine::Texture>("btn_wide_mint");
    if (!okPressed_) okPressed_ = engine::Assets::load<engine::Texture>("btn_wide_mint_pressed");
    if (!close_) close_ = engine::Assets::load<engine::Texture>("btn_close");
    if (!closePressed_) closePressed_ = engine::Assets::load<engine::Texture>("btn_close_pressed");
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const engine::Color navy{0.106f, 0.165f, 0.286f, 1};
    const engine::Color saved = engine::GUI::color();
    engine::GUI::drawTexture({0, 0, W, H}, white_, {navy.r, navy.g, navy.b, 0.6f});
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    if (panel_)
        engine::GUI::drawTexture(card, panel_);
    else
        engine::GUI::drawTexture(card, white_, {1, 0.97f, 0.91f, 1});
    engine::GUI::label(inCard(40, 40, 560, 70), Strings::text("name.title"), static_cast<int>(40 * u),
                       engine::TextAnchor::MiddleCenter, {true, std::max(1, static_cast<int>(3 * u)), navy});
    // The field: a white box, the text, and a blinking caret while it takes keys.
    const engine::Rect field = fieldRect();
    engine::GUI::drawTexture(field, white_, navy);
    const float border = std::max(2.0f, 3 * u);
    engine::GUI::drawTexture({field.x + border, field.y + border, field.width - 2 * border, field.height - 2 * border},
                             white_);
    engine::GUI::setColor(navy);
    // The caret shows for the first half of each second: caret_ at 3.2 leaves 0.2 and shows it,
    // 3.7 leaves 0.7 and hides it.
    const bool caretOn = !pageField().open && std::fmod(caret_, 1.0f) < 0.5f;
    engine::GUI::label({field.x + 16 * u, field.y, field.width - 32 * u, field.height}, text_ + (caretOn ? "|" : ""),
                       static_cast<int>(34 * u), engine::TextAnchor::MiddleLeft, {true});
    // The rule under the field, in red when the name was refused.
    engine::GUI::setColor(problem_.empty() ? navy : engine::Color{0.78f, 0.13f, 0.13f, 1});
    engine::GUI::label(inCard(60, 262, 520, 50), Strings::text("name.hint"), static_cast<int>(19 * u),
                       engine::TextAnchor::MiddleCenter);
    // The GUI color is shared state, so it is put back before the buttons are drawn and before the
    // return below.
    engine::GUI::setColor(saved);
    // The release that opened the card is no press on it.
    const bool topmost = engine::Overlay::isTopmost(*this) && engine::Time::frameCount() != openedFrame_;
    // imageButton draws as well as reports, so both buttons are called before the topmost test and
    // their results dropped afterwards if need be.
    const bool ok = engine::GUI::imageButton(okButtonRect(), ok_, okPressed_);
    engine::GUI::label(okButtonRect(), Strings::text("name.ok"), static_cast<int>(34 * u),
                       engine::TextAnchor::MiddleCenter, {true, std::max(1, static_cast<int>(3 * u)), navy});
    const bool closed = engine::GUI::imageButton(closeButtonRect(), close_, closePressed_);
    if (!topmost) return;
    if (ok) submit(text_);
    if (closed) Close();
}

} // namespace gd
