// The desktop's quit question: an overlay card with Quit and Play on.
#include "framework/host/desktop/QuitDialog.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {

// The one dark tone of the dialog: the veil over the screen, the text on the card and the outline
// of the button labels are all drawn from it.
constexpr engine::Color kNavy{0.106f, 0.165f, 0.286f, 1};

// The card: the plain panel picture (640 x 480), 60 % of the screen height or 90 % of its width.
engine::Rect cardRect() { return engine::Overlay::card(640.0f / 480.0f, 0.6f, 0.9f); }

// Panel picture coordinates to the screen.
engine::Rect onCard(float x, float y, float w, float h) {
    // u is screen pixels per picture pixel. One factor serves both axes because the card keeps the
    // picture's 640:480 shape. On a card 768 wide u is 1.2, so a button 230 wide becomes 276.
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    return {card.x + x * u, card.y + y * u, w * u, h * u};
}

} // namespace

void QuitDialog::describe(engine::Describe<QuitDialog>& d) {
    d.method("Open", &QuitDialog::Open).method("Close", &QuitDialog::Close).method("Quit", &QuitDialog::Quit);
}

// The object is marked to outlive scene loads, so the reference kept here stays good from one
// scene to the next.
QuitDialog* QuitDialog::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("QuitDialog");
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<QuitDialog>();
    return instance.get();
}

// The guard keeps a repeated request from entering the same dialog in the overlay twice. The
// callback handed over lets the overlay close the card through Close(), which keeps open_ in step
// with it.
void QuitDialog::Open() {
    if (open_) return;
    open_ = true;
    engine::Log::debug("quit question shown");
    engine::Overlay::open(*this, [this] { Close(); });
}

void QuitDialog::Close() {
    open_ = false;
    engine::Overlay::close(*this);
}

// Closes the card first, so open_ and the overlay are already released whenever the application
// really ends.
void QuitDialog::Quit() {
    Close();
    engine::Log::debug("the player chose to quit");
    engine::Application::quit();
}

// In picture coordinates the buttons span 76 to 306 and 334 to 564, which leaves 76 at either side
// of the 640 wide panel. onGUI draws and tests presses with these same rectangles.
engine::Rect QuitDialog::quitButtonRect() { return onCard(76, 290, 230, 86); }
engine::Rect QuitDialog::playOnButtonRect() { return onCard(334, 290, 230, 86); }

void QuitDialog::onGUI() {
    if (!open_) return;
    // Loads a picture on first need. One that came back null is asked for again at the next draw,
    // and the panel has a plain fallback below.
    auto load = [](std::shared_ptr<engine::Texture>& t, const char* name) {
        if (!t) t = engine::Assets::load<engine::Texture>(name);
    };
    // A single white pixel, stretched and tinted for every flat area.
    if (!white_) white_ = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    load(panel_, "panel");
    load(quit_, "btn_wide_coral");
    load(quitPressed_, "btn_wide_coral_pressed");
    load(playOn_, "btn_wide_mint");
    load(playOnPressed_, "btn_wide_mint_pressed");
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    engine::GUI::drawTexture({0, 0, W, H}, white_, {kNavy.r, kNavy.g, kNavy.b, 0.72f});
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    if (panel_)
        engine::GUI::drawTexture(card, panel_);
    else
        engine::GUI::drawTexture(card, white_, {1, 0.97f, 0.91f, 1});

    // The GUI colour is shared state, so it is put back before the buttons are drawn; otherwise
    // the navy would carry over to them and to later drawing.
    const engine::Color saved = engine::GUI::color();
    engine::GUI::setColor(kNavy);
    engine::GUI::label(onCard(40, 90, 560, 90), Strings::text("quit.title"), static_cast<int>(50 * u),
                       engine::TextAnchor::MiddleCenter, {true});
    engine::GUI::label(onCard(40, 175, 560, 60), Strings::text("quit.body"), static_cast<int>(28 * u),
                       engine::TextAnchor::MiddleCenter);
    engine::GUI::setColor(saved);
    // The outline is at least one pixel: on a card 200 wide u is 0.3125, and 3 * u would truncate
    // to 0.
    const engine::GUI::LabelStyle onButton{true, std::max(1, static_cast<int>(3 * u)), kNavy};
    // Asked before the buttons but applied after the last label, so the card is drawn whole even
    // while it takes no presses.
    const bool takes = engine::Overlay::takesPress(*this);
    const bool quit = engine::GUI::imageButton(quitButtonRect(), quit_, quitPressed_);
    engine::GUI::label(quitButtonRect(), Strings::text("quit.quit"), static_cast<int>(34 * u),
                       engine::TextAnchor::MiddleCenter, onButton);
    const bool playOn = engine::GUI::imageButton(playOnButtonRect(), playOn_, playOnPressed_);
    engine::GUI::label(playOnButtonRect(), Strings::text("quit.play_on"), static_cast<int>(34 * u),
                       engine::TextAnchor::MiddleCenter, onButton);
    if (!takes) return; // only the topmost card, once it has settled, takes presses
    if (quit)
        Quit();
    else if (playOn)
        Close();
}

} // namespace gd
