// The settings card.
#include "game/screens/SettingsCard.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundPlayer.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {

// Draws the settings overlay and applies changes in the same GUI pass. onGUI sizes the card, then
// hands each row to drawRow, which reads the current value, draws the control and writes back only
// on a change that the overlay accepts. The component keeps no copy of a setting: volumes come
// from a sound player or the preferences, switches from PlayerSettings and the language from
// Strings, so the next pass shows what was stored. Layout lengths are multiples of u, the card's
// width divided by the width its panel is designed for. Open and Close keep the open flag and the
// overlay registration in step.
const engine::Color kNavy{0.106f, 0.165f, 0.286f, 1};

// Compares the screen inside its safe insets, not the raw size, and a square area counts as
// landscape. A 1000 by 1040 screen with a top inset of 50 is landscape, since 1000 < 990 is false.
bool portrait() {
    const engine::ScreenInsets in = engine::Screen::safeArea();
    return static_cast<float>(engine::Screen::width()) - in.left - in.right <
           static_cast<float>(engine::Screen::height()) - in.top - in.bottom;
}

// The card's panel picture size, for its units.
float panelWidth() { return portrait() ? 640.0f : 1040.0f; }

const char* labelKey(SettingsCard::Row row) {
    switch (row) {
    case SettingsCard::Row::Music: return "settings.music";
    case SettingsCard::Row::Effects: return "settings.sounds";
    case SettingsCard::Row::Vibration: return "settings.vibration";
    case SettingsCard::Row::ReducedMotion: return "settings.reduced_motion";
    case SettingsCard::Row::ColourAid: return "settings.colour_aid";
    case SettingsCard::Row::LeftHanded: return "settings.left_handed";
    case SettingsCard::Row::Language: return "settings.language";
    }
    // Every named row returns above, so this is reached only by a number cast to Row from outside
    // the enum.
    return "";
}

// Music, Effects and Language would fall into the default and come back as Vibration, so call this
// for switch rows only. drawRow does so by handling those three in cases of their own.
PlayerSetting settingOf(SettingsCard::Row row) {
    switch (row) {
    case SettingsCard::Row::ReducedMotion: return PlayerSetting::ReducedMotion;
    case SettingsCard::Row::ColourAid: return PlayerSetting::ColourAid;
    case SettingsCard::Row::LeftHanded: return PlayerSetting::LeftHanded;
    default: return PlayerSetting::Vibration;
    }
}

// Any row but Music gets the effects player, so pass only Music or Effects. The result is null
// without a sound manager or without that player, and callers then work on the stored volume.
SoundPlayer* playerOf(SettingsCard::Row row) {
    SoundManagerImplementation* sound = SoundManager::Instance();
    if (!sound) return nullptr;
    return row == SettingsCard::Row::Music ? static_cast<SoundPlayer*>(sound->mBGMusicPlayer.get())
                                           : static_cast<SoundPlayer*>(sound->mSoundFXPlayer.get());
}

const char* storedVolumeKey(SettingsCard::Row row) {
    return row == SettingsCard::Row::Music ? "BGVolume" : "SFXVolume";
}

// Where row i is: one column on a portrait screen, two on a landscape one.
engine::Rect rowRect(int i) {
    const engine::Rect card = SettingsCard::cardRect();
    const float u = card.width / panelWidth();
    const int columns = portrait() ? 1 : 2;
    // Rounds up so that the last rows still have a place: 7 rows in two columns give (7 + 1) / 2 =
    // 4 per column, four on the left and three on the right.
    const int perColumn = (SettingsCard::kRows + columns - 1) / columns;
    const float top = card.y + 130 * u, bottom = card.yMax() - 40 * u;
    const float columnW = (card.width - 80 * u) / static_cast<float>(columns);
    const float h = (bottom - top) / static_cast<float>(perColumn);
    // Rows run down a column before moving to the next. In landscape, row 6 lands in column 6 / 4
    // = 1 at position 6 % 4 = 2.
    const int col = i / perColumn, row = i % perColumn;
    return {card.x + 40 * u + columnW * static_cast<float>(col), top + h * static_cast<float>(row), columnW - 16 * u,
            h};
}

// An empty code means the device's language, which is shown by the name in the table now in use.
std::string languageName(const std::string& code) {
    if (code.empty())
        return Strings::format("settings.language_system", {{"language", Strings::text("language.name")}});
    // A language's name in itself, from its own table.
    std::string error;
    // A table that does not load, or has no name for itself, is no error here: the bare code
    // becomes the button's text.
    if (auto table = StringTable::load(code, error))
        if (auto it = table->texts.find("language.name"); it != table->texts.end()) return it->second;
    return code;
}

} // namespace

void SettingsCard::describe(engine::Describe<SettingsCard>& d) {
    d.method("Open", &SettingsCard::Open).method("Close", &SettingsCard::Close);
}

SettingsCard* SettingsCard::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("SettingsCard");
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<SettingsCard>();
    return instance.get();
}

void SettingsCard::Open() {
    open_ = true;
    // The overlay closes the card through Close() too, so open_ is cleared whichever way the card
    // goes away.
    engine::Overlay::open(*this, [this] { Close(); });
}

void SettingsCard::Close() {
    open_ = false;
    engine::Overlay::close(*this);
}

// The aspects are width over height and must agree with panelWidth(), since u is this rectangle's
// width divided by the same 640 or 1040.
engine::Rect SettingsCard::cardRect() {
    return portrait() ? engine::Overlay::card(640.0f / 1040.0f, 0.94f, 0.94f)
                      : engine::Overlay::card(1040.0f / 640.0f, 0.94f, 0.94f);
}

engine::Rect SettingsCard::closeButtonRect() {
    const engine::Rect card = cardRect();
    // 12% of the card's shorter side, but no less than 48 points. A 640 by 1040 pixel card gives
    // 76.8 pixels at one pixel per point, and 96 at two.
    const float side = std::max(48.0f * engine::Screen::pixelsPerPoint(), std::min(card.width, card.height) * 0.12f);
    return {card.xMax() - side * 1.1f, card.y + side * 0.15f, side, side};
}

engine::Rect SettingsCard::controlRect(Row row) {
    const engine::Rect r = rowRect(static_cast<int>(row));
    const float pt = engine::Screen::pixelsPerPoint();
    // The control takes the right part of the row, at least a finger high.
    const float h = std::min(r.height * 0.86f, std::max(48.0f * pt, r.height * 0.7f));
    const bool wide = row == Row::Music || row == Row::Effects || row == Row::Language;
    // Sliders and the language button take half the row. Switches keep a 160 to 96 shape, so one
    // 60 pixels high is 100 wide unless the 48 point minimum is larger.
    const float w = wide ? r.width * 0.5f : std::max(h * 160.0f / 96.0f, 48.0f * pt);
    return {r.xMax() - w, r.y + (r.height - h) / 2, w, h};
}

float SettingsCard::volume(Row row) {
    if (SoundPlayer* p = playerOf(row)) return p->Volume();
    // With nothing stored the volume reads as full, and a stored number outside 0..1 is brought
    // into range before a slider sees it.
    return std::clamp(engine::Preferences::getFloat(storedVolumeKey(row), 1.0f), 0.0f, 1.0f);
}

void SettingsCard::setVolume(Row row, float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // A live player takes the value itself, and the direct write to the preferences below is
    // skipped.
    if (SoundPlayer* p = playerOf(row)) {
        p->Volume(value);
        return;
    }
    engine::Preferences::setFloat(storedVolumeKey(row), value);
    // With no effects player to pass the value on, one-shot sounds are told directly; otherwise
    // only the stored number would change.
    if (row == Row::Effects) engine::AudioSource::setOneShotVolume(value);
}

// Steps through a ring that starts with the device's language. With "en" and "fr" available, ""
// gives "en", "en" gives "fr" and "fr" gives "" again.
std::string SettingsCard::nextLanguage(const std::string& code) {
    std::vector<std::string> order{""};
    for (const std::string& c : Strings::languages()) order.push_back(c);
    const auto it = std::find(order.begin(), order.end(), code);
    // An unknown code also returns to "". The test for end() must come first, because it + 1 is
    // not valid there.
    return it == order.end() || it + 1 == order.end() ? order.front() : *(it + 1);
}

void SettingsCard::label(const engine::Rect& box, const std::string& text, int fontSize, engine::TextAnchor anchor,
                         const engine::GUI::LabelStyle& style) {
    labels_.push_back({box, text, fontSize, style.bold});
    engine::GUI::label(box, text, fontSize, anchor, style);
}

void SettingsCard::onGUI() {
    // Cleared ahead of the open check, so labels() is empty after a pass with the card closed, and
    // labels do not pile up from pass to pass.
    labels_.clear();
    if (!open_) return;
    // Loads on the first open pass and keeps the picture; a pointer that is still empty is tried
    // again on the next pass.
    auto load = [](std::shared_ptr<engine::Texture>& t, const char* name) {
        if (!t) t = engine::Assets::load<engine::Texture>(name);
    };
    load(tallPanel_, "panel_card_tall");
    load(widePanel_, "panel_card_wide");
    load(close_, "btn_close");
    load(closePressed_, "btn_close_pressed");
    load(on_, "switch_on");
    load(off_, "switch_off");
    load(knob_, "slider_knob");
    load(wide_, "btn_wide_sky");
    load(widePressed_, "btn_wide_sky_pressed");
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const auto white = engine::Overlay::whiteTexture();
    engine::GUI::drawTexture({0, 0, W, H}, white, {kNavy.r, kNavy.g, kNavy.b, 0.72f});
    const engine::Rect card = cardRect();
    const auto& panel = portrait() ? tallPanel_ : widePanel_;
    if (panel)
        engine::GUI::drawTexture(card, panel);
    else
        engine::GUI::drawTexture(card, white, {1, 0.97f, 0.91f, 1});
    const float u = card.width / panelWidth();
    // The smallest text size, 12 points rounded up to whole pixels: 31.5 becomes 32.
    const int least = static_cast<int>(std::ceil(12.0f * engine::Screen::pixelsPerPoint()));
    const engine::Rect close = closeButtonRect();
    const engine::Color saved = engine::GUI::color();
    engine::GUI::setColor(kNavy);
    const std::string& title = Strings::text("settings.title");
    // The width ends the title 10 units short of the close button: it starts 40 units in and gives
    // up 50.
    const engine::Rect titleRect{card.x + 40 * u, card.y + 28 * u, close.x - card.x - 50 * u, 80 * u};
    label(titleRect, title, engine::GUI::fontSizeToFit(title, titleRect.width, static_cast<int>(44 * u), least, true),
          engine::TextAnchor::MiddleLeft, {true});
    // The GUI colour is shared with the calls that follow, so navy must not outlast the title.
    engine::GUI::setColor(saved);
    // The card takes no press in its first half second, so a tap meant for what lay under it
    // changes nothing.
    const bool takes = engine::Overlay::takesPress(*this);
    // The index is cast straight to Row, so kRows must equal the number of enum values and those
    // must run from 0 without gaps.
    for (int i = 0; i < kRows; ++i) drawRow(static_cast<Row>(i), rowRect(i), u, takes);
    // The button call stands before `takes` because && would otherwise skip it, and the button
    // would not be drawn while presses are refused.
    if (engine::GUI::imageButton(close, close_, closePressed_) && takes) Close();
}

void SettingsCard::drawRow(Row row, const engine::Rect& r, float u, bool takes) {
    const int least = static_cast<int>(std::ceil(12.0f * engine::Screen::pixelsPerPoint()));
    const engine::Rect control = controlRect(row);
    const engine::Color saved = engine::GUI::color();
    engine::GUI::setColor(kNavy);
    const std::string& name = Strings::text(labelKey(row));
    const float labelW = control.x - r.x - 12 * u;
    label({r.x, r.y, labelW, r.height}, name,
          engine::GUI::fontSizeToFit(
              name, labelW, std::max(least, static_cast<int>(std::min(r.height * 0.36f, 34 * u))), least, true),
          engine::TextAnchor::MiddleLeft, {true});
    engine::GUI::setColor(saved);
    switch (row) {
    case Row::Music:
    case Row::Effects: {
        const float before = volume(row);
        // The slider is inset by 0.4 of the control's height at each end: a 272 by 60 control gets
        // a track 224 wide.
        const engine::Rect track{control.x + control.height * 0.4f, control.y, control.width - control.height * 0.8f,
                                 control.height};
        const float after = engine::GUI::slider(track, before, engine::Overlay::whiteTexture(),
                                                {0.68f, 0.73f, 0.85f, 1}, {0.24f, 0.86f, 0.59f, 1}, knob_);
        // Tiny rounding differences from the slider are not taken for a drag, so an untouched
        // slider does not write on every pass. A drag made while presses are refused is dropped,
        // as the next pass reads the volume afresh.
        if (takes && std::fabs(after - before) > 1e-4f) setVolume(row, after);
        break;
    }
    case Row::Language: {
        const std::string shown = languageName(Strings::chosen());
        const bool pressed = engine::GUI::imageButton(control, wide_, widePressed_);
        label(control, shown,
              engine::GUI::fontSizeToFit(shown, control.width * 0.86f,
                                         std::max(least, static_cast<int>(control.height * 0.36f)), least, true),
              engine::TextAnchor::MiddleCenter, {true, std::max(1, static_cast<int>(3 * u)), kNavy});
        // The language changes after the label is drawn, so the button shows the new name from the
        // next pass on.
        if (pressed && takes) Strings::choose(nextLanguage(Strings::chosen()));
        break;
    }
    default: {
        const PlayerSetting s = settingOf(row);
        const bool on = PlayerSettings::get(s);
        // The picture shows the value read before the press, and a press stores its opposite.
        if (engine::GUI::imageButton(control, on ? on_ : off_) && takes) PlayerSettings::set(s, !on);
        break;
    }
    }
}

void SettingsButton::describe(engine::Describe<SettingsButton>& d) {
    d.method("OpenSettings", &SettingsButton::OpenSettings);
}

void SettingsButton::OpenSettings() { SettingsCard::Instance()->Open(); }

} // namespace gd
