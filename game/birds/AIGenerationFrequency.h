// The spawn schedule: difficulty levels that advance with the running time and set the pause
// range of the bird launcher.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Registry.h"

namespace gd {

class AIGenerationManager;
class ScoreManager;

// One difficulty level (a row of the table edited in the scene).
struct AIGenerationTimeSets {
    static void describe(engine::RecordFields<AIGenerationTimeSets>& r);
    std::string _name;
    float _minimumDelay = 0; // seconds
    float _maximumDelay = 0; // seconds
    float _duration = 0;     // seconds of running time
    bool _createPoweruP = false;
    float _probability = 0;
};

// The rows of the setting "levelTable" (a level table in the layout's form, so that a designer
// can try another table with --settings). Empty rows and "" when the setting is empty; an error
// naming the row and field when a row is malformed, when there are fewer than five rows (rows
// 0 to 4 are always used), or when a row's pauses are not 0 < _minimumDelay <= _maximumDelay or
// its _duration is not above 0.
std::string levelTableSetting(std::vector<AIGenerationTimeSets>& rows);

class AIGenerationFrequency : public engine::Component {
public:
    static void describe(engine::Describe<AIGenerationFrequency>& d);

    engine::Ref<AIGenerationManager> _aiGenerationManager;
    std::vector<AIGenerationTimeSets> _aiGenerationLevels;
    engine::Ref<ScoreManager> _scoreManager;
    float _mfLastUpdateTime = 0; // running time at which the current level started
    std::int32_t _currentDifficulty = 0;

    // Takes the table of the setting "levelTable" instead of the layout's, when it has rows.
    void awake() override;
    void start() override;
    void update() override;
    void Init();
};

} // namespace gd
