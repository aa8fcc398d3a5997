// The spawn schedule's level clock.
#include "game/birds/AIGenerationFrequency.h"

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/birds/AIGenerationManager.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// The same names are read from the scene's table and from the "levelTable" setting, so renaming
// one here affects both.
void AIGenerationTimeSets::describe(engine::RecordFields<AIGenerationTimeSets>& r) {
    r.field("_name", &AIGenerationTimeSets::_name)
        .field("_minimumDelay", &AIGenerationTimeSets::_minimumDelay)
        .field("_maximumDelay", &AIGenerationTimeSets::_maximumDelay)
        .field("_duration", &AIGenerationTimeSets::_duration)
        .field("_createPoweruP", &AIGenerationTimeSets::_createPoweruP)
        .field("_probability", &AIGenerationTimeSets::_probability);
}

void AIGenerationFrequency::describe(engine::Describe<AIGenerationFrequency>& d) {
    d.field("_aiGenerationManager", &AIGenerationFrequency::_aiGenerationManager)
        .field("_aiGenerationLevels", &AIGenerationFrequency::_aiGenerationLevels)
        .field("_scoreManager", &AIGenerationFrequency::_scoreManager)
        .field("_mfLastUpdateTime", &AIGenerationFrequency::_mfLastUpdateTime)
        .field("_currentDifficulty", &AIGenerationFrequency::_currentDifficulty)
        .method("Init", &AIGenerationFrequency::Init);
}

namespace {
// Reads the setting's rows with the layout's codec; there is nothing to resolve in a row.
class SettingContext final : public engine::LoadContext {
public:
    SettingContext() { file_ = "setting 'levelTable'"; }
    void deferObject(const std::string&, std::function<std::string(engine::GameObject*)>) override {
        fail("a level row holds no references");
    }
    engine::Template loadTemplate(const std::string&) override { fail("a level row holds no templates"); }
};
} // namespace

// All or nothing: a missing setting or an empty array gives no rows and no error, a good table
// gives its rows, and a bad one gives no rows and a message.
std::string levelTableSetting(std::vector<AIGenerationTimeSets>& rows) {
    rows.clear();
    const nlohmann::json& all = engine::Settings::all();
    auto it = all.find("levelTable");
    if (it == all.end() || (it->is_array() && it->empty())) return "";
    SettingContext ctx;
    try {
        engine::FieldCodec<std::vector<AIGenerationTimeSets>>::read(*it, ctx, rows);
        // update() moves through levels 0 to 4 without checking for the last row, which takes five
        // rows.
        if (rows.size() < 5) ctx.fail("expected at least five rows, got " + std::to_string(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            engine::LoadContext::Scope row(ctx, std::to_string(i));
            const AIGenerationTimeSets& r = rows[i];
            // Written as a negated condition so that a NaN delay is refused too, since its
            // comparisons are false.
            if (!(r._minimumDelay > 0 && r._minimumDelay <= r._maximumDelay))
                ctx.fail("expected 0 < _minimumDelay <= _maximumDelay");
            if (!(r._duration > 0)) ctx.fail("expected _duration above 0");
        }
    } catch (const engine::LayoutError& e) {
        // The rows may have been read in full before a check failed, so they are cleared to keep a
        // caller from using them.
        rows.clear();
        return e.what();
    }
    return "";
}

// Replaces the table before start() calls Init(), which copies the first delays out of it.
void AIGenerationFrequency::awake() {
    std::vector<AIGenerationTimeSets> rows;
    if (std::string err = levelTableSetting(rows); !err.empty())
        engine::Log::error(err + " (the scene's level table is used)");
    else if (!rows.empty())
        _aiGenerationLevels = std::move(rows);
}

void AIGenerationFrequency::start() { Init(); }

// Hands the current level's delays to the launcher and restarts the level's clock. Past the last
// row the launcher keeps the delays it has: with five rows, level 5 goes on with those of row 4.
void AIGenerationFrequency::Init() {
    int levels = static_cast<int>(_aiGenerationLevels.size());
    if (_currentDifficulty <= levels - 1 && _currentDifficulty >= 0 && _aiGenerationManager) {
        const AIGenerationTimeSets& row = _aiGenerationLevels[static_cast<std::size_t>(_currentDifficulty)];
        _aiGenerationManager->_minimumDelay = row._minimumDelay;
        _aiGenerationManager->_maximumDelay = row._maximumDelay;
    }
    _mfLastUpdateTime = StatusOfGame::instance ? StatusOfGame::instance->runningTime() : 0.0f;
}

void AIGenerationFrequency::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status || status->currentState() != RUNNING) return;
    int d = _currentDifficulty;
    int levels = static_cast<int>(_aiGenerationLevels.size());
    // From level 5 on, the climb ends at the last row or once the score reaches 50000. With eight
    // rows, a player at level 6 with 50000 points stays there, and level 7 is final in any case.
    if (d >= 5) {
        int score = _scoreManager ? _scoreManager->GetScore() : 0;
        if (d >= levels - 1 || score > 49999) return;
    }
    // A table shorter than five rows would be read past its end by levels 0 to 4: stop at its
    // last row instead.
    if (d < 0 || d >= levels) return;
    // A level begun at running time 60 with a _duration of 30 ends at the first update from 90 on.
    // Init() then sets the clock to the current time, so an overshoot is not carried over and one
    // update climbs one level at most.
    if (status->runningTime() - _mfLastUpdateTime >= _aiGenerationLevels[static_cast<std::size_t>(d)]._duration) {
        _currentDifficulty = d + 1;
        Init();
    }
}

} // namespace gd
