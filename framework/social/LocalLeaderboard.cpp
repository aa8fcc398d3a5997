// The desktop leaderboard: the ten best scores with dates in the preference store, and its card.
#include "framework/social/LocalLeaderboard.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/host/ExternalRequest.h"
#include "framework/remote/IsoTime.h"
#include "framework/social/NamePrompt.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
// Keeps a best-first list of scores as one JSON text in the preference store and draws the card
// that shows it, beside the online boards when there is an OnlineClient. A score text goes through
// recordScoreText() to record(), which reads the whole list, inserts, trims and stores it again;
// drawDevice() reads the same text back. onGUI() lays out, draws and handles presses in one pass,
// with positions given in the panel picture's 640 x 700 coordinates. Open() and Close() change
// open_ together with the overlay registration.
constexpr const char* kKey = "LocalBestScores";

void store(const std::vector<LocalLeaderboard::Entry>& list) {
    // Made an array explicitly, because a default-made value would be written as null for an empty
    // list and entries() would then reject it.
    nlohmann::json j = nlohmann::json::array();
    for (auto& e : list) j.push_back({{"score", e.score}, {"date", e.date}});
    engine::Preferences::setString(kKey, j.dump());
}
} // namespace

void LocalLeaderboard::describe(engine::Describe<LocalLeaderboard>& d) {
    d.method("Open", &LocalLeaderboard::Open).method("Close", &LocalLeaderboard::Close);
}

LocalLeaderboard* LocalLeaderboard::Instance() {
    if (instance) return instance.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("LocalLeaderboard");
    obj->dontDestroyOnLoad();
    instance = obj->addComponent<LocalLeaderboard>();
    return instance.get();
}

// Returns the entries in stored order, neither sorted nor cut to kKept; the best-first order rests
// on record() inserting at the right place.
std::vector<LocalLeaderboard::Entry> LocalLeaderboard::entries() {
    std::vector<Entry> out;
    std::string text = engine::Preferences::getString(kKey, "");
    if (text.empty()) return out;
    // With exceptions turned off, broken JSON gives a discarded value that is not an array, so the
    // check below catches bad syntax and a wrong top-level type alike.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        engine::Log::warning(std::string("stored ") + kKey +
                             " is not a JSON array; the local leaderboard starts empty");
        return out;
    }
    for (const auto& e : j) {
        // The order matters: contains() must come before each [], since looking up an absent key
        // in a const object is undefined. A bad entry costs only itself, but the next record()
        // stores the list without it.
        if (!e.is_object() || !e.contains("score") || !e["score"].is_number() || !e.contains("date") ||
            !e["date"].is_string()) {
            engine::Log::warning(std::string("stored ") + kKey + " has a malformed entry; it is skipped");
            continue;
        }
        const double score = e["score"].get<double>();
        if (score > 0) out.push_back({score, e["date"].get<std::string>()});
    }
    return out;
}

void LocalLeaderboard::record(double score) {
    // Written as a negation so that NaN is turned away too; score <= 0 would let it through and
    // upset the ordering.
    if (!(score > 0)) {
        engine::Log::debug("local leaderboard: a game that scored nothing is not kept");
        return;
    }
    std::vector<Entry> list = entries();
    Entry e{score, toIso8601(engine::Clock::now())};
    // Finds the first strictly lower score, so equal ones are passed over: with 50, 30, 30, 10
    // stored, a new 30 goes in at index 3, just before the 10. When nothing is lower the result is
    // end() and the entry is appended.
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.score < score; });
    list.insert(at, e);
    // A score too low for a full list has been appended as the eleventh and is cut off again here.
    if (list.size() > kKept) list.resize(kKept);
    store(list);
}

void LocalLeaderboard::recordScoreText(const std::string& text) {
    // "7_1200" splits into board 7 and score 1200. The board number is only checked, not kept, so
    // the scores of different boards share one list. A text that does not split in two is tried
    // whole as the score.
    std::vector<std::string> parts = splitUnderscore(text);
    std::string score = parts.size() == 2 ? parts[1] : text;
    if (parts.size() == 2 && !parseInt32(parts[0])) {
        engine::Log::warning("local leaderboard: score '" + text + "' ignored, the board is not an integer");
        return;
    }
    // What parseInt32() turns down gets a second try as a decimal; either way record() receives a
    // double.
    if (auto i = parseInt32(score))
        record(*i);
    else if (auto f = parseDecimal(score))
        record(*f);
    else
        engine::Log::warning("local leaderboard: score '" + text + "' ignored, not a number");
}

void LocalLeaderboard::Open() {
    open_ = true;
    // onGUI() compares this with the current frame and ignores presses while they are equal.
    openedFrame_ = engine::Time::frameCount();
    // The callback goes through Close(), so open_ is cleared as well when the overlay side ends
    // the card.
    engine::Overlay::open(*this, [this] { Close(); });
}

void LocalLeaderboard::Close() {
    open_ = false;
    engine::Overlay::close(*this);
}

namespace {
// The card: the panel picture's aspect, as tall as fits in 90 % of the screen height or 92 % of
// its width.
engine::Rect cardRect() { return engine::Overlay::card(640.0f / 700.0f, 0.9f, 0.92f); }
} // namespace

// The button hangs over the card's top right corner: on a card 640 wide its side is 96, it starts
// 76.8 left of the right edge and 14.4 above the top.
engine::Rect LocalLeaderboard::closeButtonRect() {
    const engine::Rect card = cardRect();
    const float side = card.width * 0.15f;
    return {card.xMax() - side * 0.8f, card.y - side * 0.15f, side, side};
}

void LocalLeaderboard::onGUI() {
    if (!open_) return;
    // One white pixel, stretched and tinted, serves for the plain fills: the dimming, the tabs and
    // the row stripes.
    if (!white_) white_ = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    if (!panel_) panel_ = engine::Assets::load<engine::Texture>("panel_leaderboard");
    if (!close_) close_ = engine::Assets::load<engine::Texture>("btn_close");
    if (!closePressed_) closePressed_ = engine::Assets::load<engine::Texture>("btn_close_pressed");
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const engine::Color navy{0.106f, 0.165f, 0.286f, 1};
    // Everything under the card is dimmed; the card itself is opaque.
    engine::GUI::drawTexture({0, 0, W, H}, white_, {navy.r, navy.g, navy.b, 0.72f});
    const engine::Rect card = cardRect();
    // Panel picture coordinates (640 x 700) to the card.
    const float u = card.width / 640.0f;
    // On a card 480 pixels wide u is 0.75, so the title's box at (60, 40) starts 45 right of and
    // 30 below the card's corner, and its font size of 44 becomes 33.
    auto at = [&](float x, float y, float w, float h) {
        return engine::Rect{card.x + x * u, card.y + y * u, w * u, h * u};
    };
    if (panel_)
        engine::GUI::drawTexture(card, panel_);
    else
        engine::GUI::drawTexture(card, white_, {1, 0.97f, 0.91f, 1});

    // The GUI colour stays set until changed, so the caller's colour is kept here and put back
    // after each stretch of navy text.
    const engine::Color saved = engine::GUI::color();
    engine::GUI::label(at(60, 40, 520, 76), Strings::text("leaderboard.title"), static_cast<int>(44 * u),
                       engine::TextAnchor::MiddleCenter, {true, std::max(1, static_cast<int>(4 * u)), navy});
    OnlineClient* client = OnlineClient::instance();
    // The release that opened the card (its button may lie under the card's) is no press on it,
    // nor is a press that went down before the card had settled.
    const bool topmost = engine::Overlay::takesPress(*this) && engine::Time::frameCount() != openedFrame_;
    if (!client) {
        // With no tabs the ten rows have the room from 150 to 650. Under the tabs they start at
        // 212 and are 40 high, ending at 612, just above the name line at 616.
        drawDevice(150, 50);
    } else {
        for (Tab t : kTabs) {
            const engine::Rect r = tabRect(t);
            const bool on = t == tab_;
            const engine::Color fill =
                on ? engine::Color{0.98f, 0.72f, 0.2f, 1} : engine::Color{0.66f, 0.88f, 0.97f, 1};
            engine::GUI::drawTexture(r, white_, navy);
            // Inset by 2 on each side, which leaves the navy rectangle beneath showing as a
            // border.
            engine::GUI::drawTexture({r.x + 2 * u, r.y + 2 * u, r.width - 4 * u, r.height - 4 * u}, white_, fill);
            const std::string& caption = t == Tab::Device  ? Strings::text("leaderboard.tab.device")
                                         : t == Tab::Today ? Strings::text("leaderboard.tab.today")
                                                           : Strings::text("leaderboard.tab.all");
            engine::GUI::setColor(navy);
            engine::GUI::label(r, caption, static_cast<int>(24 * u), engine::TextAnchor::MiddleCenter, {on});
            engine::GUI::setColor(saved);
            // A press changes what is drawn below in this same pass, while the highlight, already
            // drawn from the old tab_, follows on the next one.
            if (engine::GUI::imageButton(r, nullptr) && topmost) tab_ = t;
        }
        if (tab_ == Tab::Device)
            drawDevice(212, 40);
        else
            drawBoard(boardOf(tab_), 212);
        // The player's name on the boards, and the button that changes it.
        engine::GUI::setColor(navy);
        const std::string name = client->name().empty() ? std::string("-") : client->name();
        engine::GUI::label(at(70, 616, 370, 40), Strings::format("leaderboard.your_name", {{"name", name}}),
                           static_cast<int>(22 * u), engine::TextAnchor::MiddleLeft);
        engine::GUI::setColor(saved);
        const engine::Rect change = nameButtonRect();
        engine::GUI::drawTexture(change, white_, navy);
        engine::GUI::drawTexture({change.x + 2 * u, change.y + 2 * u, change.width - 4 * u, change.height - 4 * u},
                                 white_, {0.6f, 0.9f, 0.75f, 1});
        engine::GUI::setColor(navy);
        engine::GUI::label(change, Strings::text("leaderboard.change_name"), static_cast<int>(20 * u),
                           engine::TextAnchor::MiddleCenter, {true});
        engine::GUI::setColor(saved);
        if (engine::GUI::imageButton(change, nullptr) && topmost) NamePrompt::Instance()->Open();
    }
    // Only the topmost overlay takes presses.
    const bool clicked = engine::GUI::imageButton(closeButtonRect(), close_, closePressed_);
    if (clicked && topmost) Close();
}

const char* LocalLeaderboard::boardOf(Tab tab) {
    switch (tab) {
    case Tab::Today: return "day/today";
    case Tab::AllTime: return "all";
    case Tab::Device: break;
    }
    return "";
}

namespace {
engine::Rect inCard(float x, float y, float w, float h) {
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    return {card.x + x * u, card.y + y * u, w * u, h * u};
}
} // namespace

engine::Rect LocalLeaderboard::tabRect(Tab tab) {
    const float index = tab == Tab::Device ? 0.0f : tab == Tab::Today ? 1.0f : 2.0f;
    // The tabs start at 56, 234 and 412, each 172 wide with a gap of 6; the last ends at 584,
    // leaving the same margin of 56 on the right.
    return inCard(56 + 178 * index, 150, 172, 50);
}

engine::Rect LocalLeaderboard::nameButtonRect() { return inCard(450, 614, 130, 44); }

// For a player ranked 25 this gives places 1 to 7, a gap, then 24, 25 and 26: 7 + 1 + 3 = 11 rows,
// the most it can return.
std::vector<LocalLeaderboard::Row> LocalLeaderboard::rowsOf(const Board& board, const std::string& playerId) {
    std::vector<Row> rows;
    // An empty playerId matches nothing; otherwise entries with an empty id would be marked as the
    // player's.
    auto isMine = [&](const BoardEntry& e) { return !playerId.empty() && e.playerId == playerId; };
    const std::size_t shown = std::min<std::size_t>(10, board.top.size());
    const bool inTop = std::any_of(board.top.begin(), board.top.begin() + static_cast<std::ptrdiff_t>(shown), isMine);
    // The shown < 10 case also guards the code below, which reads the first seven entries of top
    // without checking its size.
    if (!board.me || inTop || shown < 10) {
        for (std::size_t i = 0; i < shown; ++i) rows.push_back({board.top[i], isMine(board.top[i]), false});
        return rows;
    }
    for (std::size_t i = 0; i < 7; ++i) rows.push_back({board.top[i], false, false});
    rows.push_back({{}, false, true});
    // The player's entry with one neighbour either side, from the entries around it.
    std::vector<BoardEntry> around = board.around;
    auto mine = std::find_if(around.begin(), around.end(), isMine);
    // When the entries around the player do not include the player, board.me stands alone and the
    // result has 9 rows. The assignment invalidates the iterator, so it is taken again.
    if (mine == around.end()) {
        around = {*board.me};
        mine = around.begin();
    }
    const auto at = static_cast<std::size_t>(mine - around.begin());
    // The test for 0 is needed because at is unsigned and at - 1 would wrap round. At either end
    // of the list the missing neighbour is simply left out.
    for (std::size_t i = at == 0 ? 0 : at - 1; i < around.size() && i <= at + 1; ++i)
        rows.push_back({around[i], i == at, false});
    return rows;
}

void LocalLeaderboard::drawBoard(const std::string& name, float top) {
    // Needs an OnlineClient, as the pointer is not tested here; onGUI() calls this only when there
    // is one.
    OnlineClient& client = *OnlineClient::instance();
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    const engine::Color navy{0.106f, 0.165f, 0.286f, 1};
    const engine::Color saved = engine::GUI::color();
    // Asked for on each draw, so the card follows the client's state without being told of
    // changes.
    const BoardView view = client.board(name);
    const int rowFont = static_cast<int>(26 * u);
    // Eleven rows from 212 end at 608, which keeps them clear of the player's name line at 616.
    const float rowH = 36;
    engine::GUI::setColor(navy);
    // The state only chooses the message when there is no board at all; a board that is present is
    // drawn whatever its state.
    if (!view.board) {
        engine::GUI::label(inCard(60, top + 150, 520, 60),
                           view.state == BoardView::State::Loading ? Strings::text("leaderboard.loading")
                                                                   : Strings::text("leaderboard.offline"),
                           rowFont, engine::TextAnchor::MiddleCenter, {true});
        engine::GUI::setColor(saved);
        return;
    }
    const std::vector<Row> rows = rowsOf(*view.board, client.playerId());
    if (rows.empty())
        engine::GUI::label(inCard(60, top + 150, 520, 60), Strings::text("leaderboard.no_scores"), rowFont,
                           engine::TextAnchor::MiddleCenter, {true});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const float y = top + rowH * static_cast<float>(i);
        if (row.gap) {
            engine::GUI::label(inCard(70, y, 500, rowH), "â¦", rowFont, engine::TextAnchor::MiddleCenter, {true});
            continue;
        }
        // The player's row gets a fill at any index, others only at even ones. The saved colour is
        // put back for the fill, so that navy does not tint it.
        if (row.mine || i % 2 == 0) {
            engine::GUI::setColor(saved);
            engine::GUI::drawTexture(inCard(70, y + 2, 500, rowH - 4), white_,
                                     row.mine ? engine::Color{0.99f, 0.82f, 0.3f, 0.85f}
                                              : engine::Color{0.66f, 0.88f, 0.97f, 0.45f});
            engine::GUI::setColor(navy);
        }
        // The rank comes from the entry, because after the gap a row's index no longer matches its
        // place.
        engine::GUI::label(inCard(84, y, 80, rowH), "#" + std::to_string(row.entry.rank), rowFont,
                           engine::TextAnchor::MiddleLeft, {true});
        engine::GUI::label(inCard(170, y, 250, rowH), row.entry.name, rowFont, engine::TextAnchor::MiddleLeft,
                           {row.mine});
        engine::GUI::label(inCard(400, y, 156, rowH), std::to_string(row.entry.score), rowFont,
                           engine::TextAnchor::MiddleRight, {true});
    }
    // A board that could not be read again shows the copy it has, said to be old.
    if (view.state == BoardView::State::Offline)
        engine::GUI::label(inCard(60, top + rowH * 11, 520, 30), Strings::text("leaderboard.offline"),
                           static_cast<int>(18 * u), engine::TextAnchor::MiddleCenter);
    engine::GUI::setColor(saved);
}

void LocalLeaderboard::drawDevice(float top, float rowH) {
    const engine::Rect card = cardRect();
    const float u = card.width / 640.0f;
    auto at = [&](float x, float y, float w, float h) {
        return engine::Rect{card.x + x * u, card.y + y * u, w * u, h * u};
    };
    const engine::Color navy{0.106f, 0.165f, 0.286f, 1};
    const engine::Color saved = engine::GUI::color();
    const int rowFont = static_cast<int>(30 * u);
    // Reads and parses the stored text on each draw, so a score recorded while the card is open
    // shows at once.
    std::vector<Entry> list = entries();
    engine::GUI::setColor(navy);
    if (list.empty())
        engine::GUI::label(at(60, top + rowH * 3, 520, rowH), Strings::text("leaderboard.empty"), rowFont,
                           engine::TextAnchor::MiddleCenter, {true});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const float y = top + rowH * static_cast<float>(i);
        if (i % 2 == 0) {
            engine::GUI::setColor(saved);
            engine::GUI::drawTexture(at(70, y + 3, 500, rowH - 6), white_, {0.66f, 0.88f, 0.97f, 0.45f});
            engine::GUI::setColor(navy);
        }
        char score[32];
        // 15 significant digits print 1200 as "1200" and 0.1 as "0.1", where 17 would show
        // rounding noise. From 1e15 up the form turns to an exponent, so the text stays well
        // within 32 characters.
        std::snprintf(score, sizeof score, "%.15g", list[i].score);
        engine::GUI::label(at(90, y, 60, rowH), std::to_string(i + 1) + ".", rowFont, engine::TextAnchor::MiddleLeft,
                           {true});
        engine::GUI::label(at(150, y, 170, rowH), score, rowFont, engine::TextAnchor::MiddleRight, {true});
        // The first ten characters of an ISO 8601 time are its day, YYYY-MM-DD. A shorter stored
        // text is shown whole, since substr only throws when the start lies past the end.
        engine::GUI::label(at(340, y, 210, rowH), list[i].date.substr(0, 10), static_cast<int>(24 * u),
                           engine::TextAnchor::MiddleRight);
    }
    engine::GUI::setColor(saved);
}

} // namespace gd
