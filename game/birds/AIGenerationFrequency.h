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

class AIGenerationFrequency : public engine::Component {
public:
    static void describe(engine::Describe<AIGenerationFrequency>& d);

    engine::Ref<AIGenerationManager> _aiGenerationManager;
    std::vector<AIGenerationTimeSets> _aiGenerationLevels;
    engine::Ref<ScoreManager> _scoreManager;
    float _mfLastUpdateTime = 0; // running time at which the current level started
    std::int32_t _currentDifficulty = 0;

    void start() override;
    void update() override;
    void Init();
};

} // namespace gd
