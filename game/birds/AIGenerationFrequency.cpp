// The spawn schedule's level clock.
#include "game/birds/AIGenerationFrequency.h"

#include "game/birds/AIGenerationManager.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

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

void AIGenerationFrequency::start() { Init(); }

void AIGenerationFrequency::Init() {
    int levels = static_cast<int>(_aiGenerationLevels.size());
    if (_currentDifficulty <= levels - 1 && _currentDifficulty >= 0 && _aiGenerationManager) {
        const AIGenerationTimeSets& row = _aiGenerationLevels[static_cast<std::size_t>(_currentDifficulty)];
        _aiGenerationManager->_minimumDelay = row._minimumDelay;
        _aiGenerationManager->_maximumDelay = row._maximumDelay;
    }
    _mfLastUpdateTime = StatusOfGame::instance ? StatusOfGame::instance->_runningTime : 0.0f;
}

void AIGenerationFrequency::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    if (!status || status->_currentState != RUNNING) return;
    int d = _currentDifficulty;
    int levels = static_cast<int>(_aiGenerationLevels.size());
    if (d >= 5) {
        int score = _scoreManager ? _scoreManager->_currentScore : 0;
        if (d >= levels - 1 || score > 49999) return;
    }
    // A table shorter than five rows would be read past its end by levels 0 to 4: stop at its
    // last row instead.
    if (d < 0 || d >= levels) return;
    if (status->_runningTime - _mfLastUpdateTime >= _aiGenerationLevels[static_cast<std::size_t>(d)]._duration) {
        _currentDifficulty = d + 1;
        Init();
    }
}

} // namespace gd
