// The desktop leaderboard: the ten best scores with dates in the preference store, and its card.
#include "framework/services/LocalLeaderboard.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "framework/bridge/ExternalTypes.h"
#include "framework/services/IsoTime.h"

namespace gd {

namespace {
// Keeps a short list of scores as JSON text under one preference key and draws it as a card. A
// score text is parsed by recordScoreText, merged by record into the list that entries reads back,
// and written again as a whole by store. No copy of the list stays in memory, so onGUI reads and
// parses the preference on each draw while the card is open. The key and the member names "score"
// and "date" must stay the same on the writing and the reading side.
constexpr const char* kKey = "LocalBestScores";

// Starting from an explicit array makes an empty list dump as "[]"; a default json value would
// dump as "null", which entries reports as damaged.
void store(const std::vector<LocalLeaderboard::Entry>& list) {
    nlohmann::json j = nlohmann::json::array();
    for (auto& e : list) j.push_back({{"score", e.score}, {"date", e.date}});
    engine::Preferences::setString(kKey, j.dump());
}
} // namespace

void LocalLeaderboard::describe(engine::Describe<LocalLeaderboard>& d) {
    d.method("Open", &LocalLeaderboard::Open).method("Close", &LocalLeaderboard::Close);
}

LocalLeaderboard* LocalLeaderboard::Instance() {
    if (instance_) return instance_.get();
    engine::GameObject* obj = engine::Engine::current().createGameObject("LocalLeaderboard");
    obj->dontDestroyOnLoad();
    instance_ = obj->addComponent<LocalLeaderboard>();
    return instance_.get();
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::entries() {
    std::vector<Entry> out;
    std::string text = engine::Preferences::getString(kKey, "");
    if (text.empty()) return out;
    // The last argument turns exceptions off: unparsable text yields a discarded value, for which
    // is_array() is false, so it takes the same branch as valid JSON of another kind.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        engine::Log::warning(std::string("stored ") + kKey + " is not a JSON array; the local leaderboard starts empty");
        return out;
    }
    for (const auto& e : j) {
        // Presence is tested before each lookup because operator[] on a const json object has no
        // defined result for a missing key.
        if (!e.is_object() || !e.contains("score") || !e["score"].is_number() || !e.contains("date") ||
            !e["date"].is_string()) {
            engine::Log::warning(std::string("stored ") + kKey + " has a malformed entry; it is skipped");
            continue;
        }
        out.push_back({e["score"].get<double>(), e["date"].get<std::string>()});
    }
    return out;
}

void LocalLeaderboard::record(double score) {
    std::vector<Entry> list = entries();
    Entry e{score, toIso8601(engine::Clock::now())};
    // The list runs from high to low, so the first strictly lower score marks the place: 40 added
    // to 50, 40, 30 goes in before 30, below the older 40. If none is lower, it goes at the end.
    // entries does not sort, so this order must hold on every write.
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.score < score; });
    list.insert(at, e);
    // A full list has eleven entries here and loses its lowest, which is the new one when no
    // stored score is below it.
    if (list.size() > kKept) list.resize(kKept);
    store(list);
}

void LocalLeaderboard::recordScoreText(const std::string& text) {
    std::vector<std::string> parts = splitUnderscore(text);
    // For "3_250" the score is "250"; the board number is only checked, so all boards share one
    // list. Any other number of parts leaves the whole text to the number parsers.
    std::string score = parts.size() == 2 ? parts[1] : text;
    if (parts.size() == 2 && !parseInt32(parts[0])) {
        engine::Log::warning("local leaderboard: score '" + text + "' ignored, the board is not an integer");
        return;
    }
    if (auto i = parseInt32(score)) record(*i);
    else if (auto f = parseDecimal(score)) record(*f);
    else engine::Log::warning("local leaderboard: score '" + text + "' ignored, not a number");
}

void LocalLeaderboard::onGUI() {
    if (!open_) return;
    // One white pixel, made on the first draw and kept, serves for both the dimmed backdrop and
    // the panel; the colour comes with each call.
    if (!white_) white_ = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    engine::GUI::drawTexture({0, 0, W, H}, white_, {0, 0, 0, 0.6f});
    engine::Rect panel{W * 0.25f, H * 0.08f, W * 0.5f, H * 0.84f};
    engine::GUI::drawTexture(panel, white_, {0.1f, 0.17f, 0.3f, 0.95f});
    int title = static_cast<int>(H * 0.06f), row = static_cast<int>(H * 0.038f);
    float rowH = panel.height * 0.068f;
    engine::GUI::label({panel.x, panel.y + rowH * 0.3f, panel.width, rowH * 1.5f}, "Best scores", title,
                       engine::TextAnchor::MiddleCenter);
    std::vector<Entry> list = entries();
    if (list.empty())
        engine::GUI::label({panel.x, panel.y + rowH * 3, panel.width, rowH}, "No games yet", row,
                           engine::TextAnchor::MiddleCenter);
    for (std::size_t i = 0; i < list.size(); ++i) {
        char score[32];
        // Fifteen significant digits show 250 as "250" and 12.5 as "12.5", and the longest such
        // text fits well within 32 characters.
        std::snprintf(score, sizeof score, "%.15g", list[i].score);
        // Ten rows end at 2.2 + 10 = 12.2 row heights, about 0.83 of the panel, above the button
        // that starts at about 0.89. An eleventh row would run into it, so kKept and this layout
        // go together.
        float y = panel.y + rowH * (2.2f + static_cast<float>(i));
        engine::GUI::label({panel.x + panel.width * 0.06f, y, panel.width * 0.4f, rowH},
                           std::to_string(i + 1) + ".  " + score, row, engine::TextAnchor::MiddleLeft);
        engine::GUI::label({panel.x + panel.width * 0.45f, y, panel.width * 0.5f, rowH}, list[i].date.substr(0, 10), row,
                           engine::TextAnchor::MiddleRight);
    }
    if (engine::GUI::button({panel.x + panel.width * 0.3f, panel.yMax() - rowH * 1.6f, panel.width * 0.4f, rowH * 1.2f},
                            "Close", row))
        Close();
}

} // namespace gd
