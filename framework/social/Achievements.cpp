// The achievements: the list, earning one, its toast, and the desktop's card.
#include "framework/social/Achievements.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/TextRaster.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {

// Keeps the achievements list, records which are earned, and draws the card and toasts that show
// them. The list is read from the content once per engine, on first need, while the earned marks
// live in the preference store; the two are joined by id. Earning checks the id against the list,
// stores the mark, tells the host, queues a toast on the card and signals listeners, in that
// order. The card's object outlives scene loads; its update times the toasts, and its onGUI lays
// everything out afresh from the current state.
const engine::Color kNavy{0.106f, 0.165f, 0.286f, 1};
const engine::Color kGrey{0.49f, 0.55f, 0.71f, 1};

// The id is part of the stored key, so renaming an id in the list makes an achievement already
// earned read as unearned.
std::string prefKey(const std::string& id) { return "Achievement_" + id; }

// One engine's list and its signal.
struct Known {
    // Empty until the first list() call. A list that was read but held nothing is an engaged,
    // empty vector, so it is not read again.
    std::optional<std::vector<Achievement>> list;
    engine::Signal<const std::string&> earned;
};
Known& known() { return engine::Context::current().get<Known>(); }

std::vector<Achievement> readList() {
    std::string error;
    std::vector<Achievement> out;
    const auto doc = engine::Json::readFile(engine::Assets::contentRoot() / "achievements.json", error, 1u << 16);
    const auto it = doc && doc->is_object() ? doc->find("achievements") : nlohmann::json::const_iterator{};
    if (!doc || it == doc->end() || !it->is_array()) {
        engine::Log::warning(
            "Achievements: " + (error.empty() ? "achievements.json: expected {\"achievements\": [...]}" : error) +
            "; there are none");
        return out;
    }
    for (const auto& a : *it) {
        // The order of the tests matters: indexing a const JSON object by a missing key is
        // undefined, so contains() must pass before each lookup. An entry with number 0 fails the
        // last test and is skipped, while the others still load.
        const bool good = a.is_object() && a.contains("id") && a["id"].is_string() &&
                          !a["id"].get<std::string>().empty() && a.contains("number") &&
                          a["number"].is_number_integer() && a["number"].get<int>() > 0;
        if (!good) {
            engine::Log::warning("Achievements: " + engine::Json::brief(a) +
                                 " needs an id and a number above 0; skipped");
            continue;
        }
        out.push_back({a["id"].get<std::string>(), a["number"].get<int>()});
    }
    return out;
}

// The first entry wins if an id is listed twice. The pointer reaches into `list`, so the caller
// must keep that vector alive and unchanged.
const Achievement* find(const std::vector<Achievement>& list, const std::string& id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const Achievement& a) { return a.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

namespace Achievements {

// Returns a copy, so callers hold it in a local before taking iterators or pointers; those from
// two calls would belong to different vectors.
std::vector<Achievement> list() {
    Known& k = known();
    if (!k.list) k.list = readList();
    return *k.list;
}

bool earned(const std::string& id) { return engine::Preferences::getInt(prefKey(id), 0) == 1; }

// Counts over the list rather than the stored marks, so a mark whose id has left the list does not
// count and the total cannot exceed the list's size.
int earnedCount() {
    const auto all = list();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const Achievement& a) { return earned(a.id); }));
}

// True only on the call that newly earns the achievement; an unlisted id or one already earned
// gives false and has no further effect than a log line for the unlisted one.
bool earn(const std::string& id) {
    const auto all = list();
    const Achievement* a = find(all, id);
    if (!a) {
        engine::Log::warning("Achievements: no achievement '" + id + "' on the list");
        return false;
    }
    if (earned(id)) return false;
    // Stored before anyone is told, so a listener that calls earn() again with the same id stops
    // at the check above instead of recursing.
    engine::Preferences::setInt(prefKey(id), 1);
    engine::Log::debug("Achievements: earned '" + id + "' (" + std::to_string(a->number) + ")");
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Send_Achievement, std::to_string(a->number));
    AchievementsCard::Instance()->toast(id);
    known().earned.emit(id);
    return true;
}

engine::Signal<const std::string&>& earnedSignal() { return known().earned; }

} // namespace Achievements

void AchievementsCard::describe(engine::Describe<AchievementsCard>& d) {
    d.method("Open", &AchievementsCard::Open).method("Close", &AchievementsCard::Close);
}

AchievementsCard* AchievementsCard::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("AchievementsCard");
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<AchievementsCard>();
    return instance.get();
}

// open_ decides whether onGUI draws the card, and the registration with Overlay must stay in step
// with it, so Open and Close each change both.
void AchievementsCard::Open() {
    open_ = true;
    engine::Overlay::open(*this, [this] { Close(); });
}

void AchievementsCard::Close() {
    open_ = false;
    engine::Overlay::close(*this);
}

void AchievementsCard::toast(const std::string& id) {
    toasts_.push_back(id);
    // Only a toast joining an empty queue starts the clock. Later ones wait their turn, and
    // restarting here would prolong the one on show.
    if (toasts_.size() == 1) toastLeft_ = kToastSeconds;
}

std::string AchievementsCard::toastShown() const {
    if (toasts_.empty()) return "";
    return Strings::text("achievements.unlocked") + "\n" + Strings::text("achievement." + toasts_.front() + ".title");
}

void AchievementsCard::update() {
    if (toasts_.empty()) return;
    toastLeft_ -= engine::Time::unscaledDeltaTime();
    if (toastLeft_ > 0) return;
    toasts_.pop_front();
    // At most one toast ends per update and the overshoot is not carried over, so after a long
    // frame the next one still gets its full time.
    toastLeft_ = toasts_.empty() ? 0 : kToastSeconds;
}

namespace {
// Compares the safe area, not the whole screen: 1000 x 1050 with insets of 60 at the top and 40 at
// the bottom leaves 1000 x 950, which counts as landscape. A square does too.
bool portrait() {
    const engine::ScreenInsets in = engine::Screen::safeArea();
    return static_cast<float>(engine::Screen::width()) - in.left - in.right <
           static_cast<float>(engine::Screen::height()) - in.top - in.bottom;
}
} // namespace

// The 640 and 1040 here are also the design widths drawCard divides by to get its unit, so change
// them together.
engine::Rect AchievementsCard::cardRect() {
    return portrait() ? engine::Overlay::card(640.0f / 1040.0f, 0.94f, 0.94f)
                      : engine::Overlay::card(1040.0f / 640.0f, 0.94f, 0.94f);
}

engine::Rect AchievementsCard::closeButtonRect() {
    const engine::Rect card = cardRect();
    // At least 48 points a side, however small the card. At 2 pixels per point a 640 x 1040 card
    // gives max(96, 76.8) = 96 pixels.
    const float side = std::max(48.0f * engine::Screen::pixelsPerPoint(), std::min(card.width, card.height) * 0.12f);
    return {card.xMax() - side * 1.1f, card.y + side * 0.15f, side, side};
}

void AchievementsCard::label(const engine::Rect& box, const std::string& text, int fontSize, engine::TextAnchor anchor,
                             const engine::GUI::LabelStyle& style) {
    // Keeps a record of what the latest onGUI drew through here; the scroll marks bypass it and
    // are not recorded.
    labels_.push_back({box, text, fontSize, style.bold});
    engine::GUI::label(box, text, fontSize, anchor, style);
}

void AchievementsCard::onGUI() {
    labels_.clear();
    if (open_) drawCard();
    // Drawn after the card so that it lies on top. The second argument stays at 1 until the last
    // 0.4 seconds, then falls evenly: 0.1 seconds left gives 0.25.
    if (!toasts_.empty()) engine::Overlay::toast(toastShown(), std::min(1.0f, toastLeft_ / 0.4f));
}

void AchievementsCard::drawCard() {
    auto load = [](std::shared_ptr<engine::Texture>& t, const char* name) {
        if (!t) t = engine::Assets::load<engine::Texture>(name);
    };
    const bool tall = portrait();
    load(tallPanel_, "panel_card_tall");
    load(widePanel_, "panel_card_wide");
    const auto& panel = tall ? tallPanel_ : widePanel_;
    load(close_, "btn_close");
    load(closePressed_, "btn_close_pressed");
    load(badge_, "btn_trophy");
    load(badgeOff_, "btn_trophy_disabled");
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const float pt = engine::Screen::pixelsPerPoint();
    const auto white = engine::Overlay::whiteTexture();
    engine::GUI::drawTexture({0, 0, W, H}, white, {kNavy.r, kNavy.g, kNavy.b, 0.72f});
    const engine::Rect card = cardRect();
    if (panel)
        engine::GUI::drawTexture(card, panel);
    else
        engine::GUI::drawTexture(card, white, {1, 0.97f, 0.91f, 1});
    // Pixels per design unit: a tall card 320 pixels wide gives 0.5, so a 40-unit margin takes 20
    // pixels.
    const float u = card.width / (tall ? 640.0f : 1040.0f);
    const int least = static_cast<int>(std::ceil(12.0f * pt));

    const std::vector<Achievement> all = Achievements::list();
    const engine::Rect close = closeButtonRect();
    const engine::Color saved = engine::GUI::color();
    engine::GUI::setColor(kNavy);
    const std::string title = Strings::text("achievements.title") + "  " + std::to_string(Achievements::earnedCount()) +
                              " / " + std::to_string(all.size());
    // Starts 40 units in and ends 10 units short of the close button, so a long title cannot run
    // under it.
    const engine::Rect titleRect{card.x + 40 * u, card.y + 28 * u, close.x - card.x - 50 * u, 80 * u};
    label(titleRect, title, engine::GUI::fontSizeToFit(title, titleRect.width, static_cast<int>(40 * u), least, true),
          engine::TextAnchor::MiddleLeft, {true});

    const int columns = tall ? 1 : 2;
    // Rounded up, so 7 achievements in 2 columns make 4 per column. The floor of 1 keeps the
    // clamp's range below valid when the list is empty.
    const int perColumn = std::max(1, static_cast<int>((all.size() + columns - 1) / columns));
    const float top = card.y + 120 * u, bottom = card.yMax() - 36 * u;
    const float columnW = (card.width - 80 * u) / static_cast<float>(columns);
    // A row needs room for its name and two lines of description at the least size; where the card
    // cannot show every row so, it shows as many as fit and the list scrolls by dragging.
    const float least2 = static_cast<float>(engine::TextRaster::get("Ag\nAg", {.fontSize = least})->height);
    const float leastName =
        static_cast<float>(engine::TextRaster::get("Ag", {.fontSize = least, .bold = true})->height);
    // The name box gets 0.4 of a row and the description 0.54, so text heights of 16 and 27 pixels
    // need max(40, 50) + 1 = 51.
    const float minRow = std::max(leastName / 0.4f, least2 / 0.54f) + 1.0f;
    const int shownRows = std::clamp(static_cast<int>((bottom - top) / minRow), 1, perColumn);
    const float rowH = (bottom - top) / static_cast<float>(shownRows);
    const int most = perColumn - shownRows;
    const engine::GUI::PointerState p = engine::GUI::pointer();
    const engine::Rect list{card.x, top, card.width, bottom - top};
    if (p.down && list.contains(p.at)) scrollAtPress_ = scroll_;
    // Measured from the scroll position at the press, not from the last frame, so slow drags are
    // not lost to rounding. With 50-pixel rows, dragging up 120 pixels moves round(2.4) = 2 rows.
    if (p.held && p.pressValid && list.contains(p.pressAt))
        scroll_ = scrollAtPress_ + static_cast<int>(std::lround((p.pressAt.y - p.at.y) / rowH));
    // Applied on every draw, not just while dragging, because a change of screen size or shape can
    // lower `most` beneath the kept position.
    scroll_ = std::clamp(scroll_, 0, most);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Entries run down the first column, then the second, and both scroll together: with 4 per
        // column, entry 5 is column 1, row 1 before scrolling.
        const int col = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn - scroll_;
        if (row < 0 || row >= shownRows) continue;
        const engine::Rect r{card.x + 40 * u + columnW * static_cast<float>(col), top + rowH * static_cast<float>(row),
                             columnW - 10 * u, rowH};
        const bool got = Achievements::earned(all[i].id);
        const float badge = std::min(r.height * 0.86f, 90 * u);
        // The drawing colour is shared state, so the caller's is put back before each badge;
        // otherwise it would take the text colour of the row before.
        engine::GUI::setColor(saved);
        engine::GUI::drawTexture({r.x, r.y + (r.height - badge) / 2, badge, badge}, got ? badge_ : badgeOff_);
        engine::GUI::setColor(got ? kNavy : kGrey);
        const float textX = r.x + badge + 14 * u, textW = r.xMax() - textX;
        const std::string& name = Strings::text("achievement." + all[i].id + ".title");
        const std::string& text = Strings::text("achievement." + all[i].id + ".text");
        const engine::Rect nameBox{textX, r.y + r.height * 0.04f, textW, r.height * 0.4f};
        const engine::Rect textBox{textX, r.y + r.height * 0.44f, textW, r.height * 0.54f};
        const int nameFont = engine::GUI::fontSizeToFit(
            name, textW, std::max(least, static_cast<int>(std::min(r.height * 0.34f, 36 * u))), least, true);
        // The description on one line, else on two, as large as the row allows.
        int textFont = std::max(least, static_cast<int>(std::min(r.height * 0.26f, 28 * u)));
        std::string shown = engine::GUI::wrap(text, textW, textFont);
        while (textFont > least &&
               static_cast<float>(engine::TextRaster::get(shown, {.fontSize = textFont})->height) > textBox.height) {
            --textFont;
            // Wrapped again at each size, since smaller letters may need fewer lines. The loop
            // ends at the least size even if the text is still too tall.
            shown = engine::GUI::wrap(text, textW, textFont);
        }
        label(nameBox, name, nameFont, engine::TextAnchor::MiddleLeft, {true});
        label(textBox, shown, textFont, engine::TextAnchor::MiddleLeft, {});
    }
    // Marks of more rows above or below.
    engine::GUI::setColor(kNavy);
    const engine::Rect marks{card.xMax() - 40 * u, top, 30 * u, bottom - top};
    if (scroll_ > 0) engine::GUI::label(marks, "\u25B2", least + 4, engine::TextAnchor::UpperCenter);
    if (scroll_ < most) engine::GUI::label(marks, "\u25BC", least + 4, engine::TextAnchor::LowerCenter);
    engine::GUI::setColor(saved);
    const bool clicked = engine::GUI::imageButton(close, close_, closePressed_);
    // Overlay is asked about the press only after a click on the button, and the card closes only
    // if it agrees.
    if (clicked && engine::Overlay::takesPress(*this)) Close();
}

} // namespace gd
