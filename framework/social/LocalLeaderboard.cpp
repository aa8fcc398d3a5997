// The desktop leaderboard: the ten best scores with dates in the preference store, and its card.
#include "framework/social/LocalLeaderboard.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Overlay.h"
#include "framework/host/ExternalRequest.h"
#include "framework/remote/IsoTime.h"
#include "framework/strings/Strings.h"

namespace gd {

namespace {
constexpr const char* kKey = "LocalBestScores";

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
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        engine::Log::warning(std::string("stored ") + kKey +
                             " is not a JSON array; the local leaderboard starts empty");
        return out;
    }
    for (const auto& e : j) {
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
    if (!(score > 0)) {
        engine::Log::debug("local leaderboard: a game that scored nothing is not kept");
        return;
    }
    std::vector<Entry> list = entries();
    Entry e{score, toIso8601(engine::Clock::now())};
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.score < score; });
    list.insert(at, e);
    if (list.size() > kKept) list.resize(kKept);
    store(list);
}

void LocalLeaderboard::recordScoreText(const std::string& text) {
    std::vector<std::string> parts = splitUnderscore(text);
    std::string score = parts.size() == 2 ? parts[1] : text;
    if (parts.size() == 2 && !parseInt32(parts[0])) {
        engine::Log::warning("local leaderboard: score '" + text + "' ignored, the board is not an integer");
        return;
    }
    if (auto i = parseInt32(score))
        record(*i);
    else if (auto f = parseDecimal(score))
        record(*f);
    else
        engine::Log::warning("local leaderboard: score '" + text + "' ignored, not a number");
}

void LocalLeaderboard::Open() {
    open_ = true;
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

engine::Rect LocalLeaderboard::closeButtonRect() {
    const engine::Rect card = cardRect();
    const float side = card.width * 0.15f;
    return {card.xMax() - side * 0.8f, card.y - side * 0.15f, side, side};
}

void LocalLeaderboard::onGUI() {
    if (!open_) return;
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
    auto at = [&](float x, float y, float w, float h) {
        return engine::Rect{card.x + x * u, card.y + y * u, w * u, h * u};
    };
    if (panel_)
        engine::GUI::drawTexture(card, panel_);
    else
        engine::GUI::drawTexture(card, white_, {1, 0.97f, 0.91f, 1});

    const engine::Color saved = engine::GUI::color();
    engine::GUI::label(at(60, 40, 520, 76), Strings::text("leaderboard.title"), static_cast<int>(44 * u),
                       engine::TextAnchor::MiddleCenter, {true, std::max(1, static_cast<int>(4 * u)), navy});
    const int rowFont = static_cast<int>(30 * u);
    const float rowH = 50, top = 150;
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
        std::snprintf(score, sizeof score, "%.15g", list[i].score);
        engine::GUI::label(at(90, y, 60, rowH), std::to_string(i + 1) + ".", rowFont, engine::TextAnchor::MiddleLeft,
                           {true});
        engine::GUI::label(at(150, y, 170, rowH), score, rowFont, engine::TextAnchor::MiddleRight, {true});
        engine::GUI::label(at(340, y, 210, rowH), list[i].date.substr(0, 10), static_cast<int>(24 * u),
                           engine::TextAnchor::MiddleRight);
    }
    engine::GUI::setColor(saved);
    // Only the topmost overlay takes presses.
    const bool clicked = engine::GUI::imageButton(closeButtonRect(), close_, closePressed_);
    if (clicked && engine::Overlay::takesPress(*this)) Close();
}

} // namespace gd
