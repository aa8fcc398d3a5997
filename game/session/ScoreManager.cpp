// ScoreManager: points under the multiplier, attempt thresholds and pop-ups.
#include "game/session/ScoreManager.h"

#include "engine/core/Layout.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Screen.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/MyInGameElements.h"

namespace gd {

void ScoreManager::describe(engine::Describe<ScoreManager>& d) {
    d.field("_IsAndroid", &ScoreManager::_IsAndroid)
        .field("_NormalAndroidGameCenterTexture", &ScoreManager::_NormalAndroidGameCenterTexture)
        .field("_PressedAndroidGameCenterTexture", &ScoreManager::_PressedAndroidGameCenterTexture)
        .field("_normalScoreTexture", &ScoreManager::_normalScoreTexture)
        .field("_doubleScoreTexture", &ScoreManager::_doubleScoreTexture)
        .field("_tripleScoreTexture", &ScoreManager::_tripleScoreTexture)
        .field("_fourScoreTexture", &ScoreManager::_fourScoreTexture)
        .field("_doubleMultiPlier", &ScoreManager::_doubleMultiPlier)
        .field("_tripleMultiPlier", &ScoreManager::_tripleMultiPlier)
        .field("_fourMultiPlier", &ScoreManager::_fourMultiPlier)
        .field("_scoreColor", &ScoreManager::_scoreColor)
        .field("_currentScore", &ScoreManager::_currentScore)
        .field("_mCheckValue", &ScoreManager::_mCheckValue)
        .field("_scoreMultiplier", &ScoreManager::_scoreMultiplier)
        .field("_superFlickManager", &ScoreManager::_superFlickManager)
        .method("Init", &ScoreManager::Init);
}

void ScoreManager::awake() { instance = engine::Ref<ScoreManager>(this); }

void ScoreManager::start() { _bestScore = engine::Preferences::getInt("DB_BestScore", 0); }

void ScoreManager::Init() {
    _currentScore = 0;
    _mCheckValue = 10000.0f;
    _scoreMultiplier = 1;
    _bestScore = engine::Preferences::getInt("DB_BestScore", 0);
}

void ScoreManager::AddScore(int _mScoreToAdd, int _mBonusPoints) {
    _currentScore = _currentScore + _mScoreToAdd * _scoreMultiplier + _mBonusPoints;
    _mTempCurrentScore = static_cast<float>(_currentScore);
    if (static_cast<float>(_currentScore) / _mCheckValue >= 1.0f) {
        _mCheckValue += 10000.0f;
        if (_superFlickManager) _superFlickManager->AddAttemptsToUse();
    }
    if (MyInGameElements* hud = MyInGameElements::instance.get()) hud->UpdateText(_currentScore);
}

void ScoreManager::DisplayScore(engine::Vector3 _mAiHitScreenPosition, bool _mHaveBonus) {
    const std::vector<engine::Template>* set = nullptr;
    switch (_scoreMultiplier) {
    case 1: set = &_normalScoreTexture; break;
    case 2: set = &_doubleScoreTexture; break;
    case 3: set = &_tripleScoreTexture; break;
    case 4: set = &_fourScoreTexture; break;
    default: return;
    }
    std::size_t index = _mHaveBonus ? 1 : 0;
    if (index < set->size()) createPopUp((*set)[index], _mAiHitScreenPosition);
}

void ScoreManager::SetMultiplier(int /*valueToSet*/, engine::Vector3 _mAiHitScreenPosition) {
    const engine::Template* t = nullptr;
    int next = 0;
    switch (_scoreMultiplier) {
    case 1: t = &_doubleMultiPlier; next = 2; break;
    case 2: t = &_tripleMultiPlier; next = 3; break;
    case 3: t = &_fourMultiPlier; next = 4; break;
    default: return;
    }
    createPopUp(*t, _mAiHitScreenPosition);
    _scoreMultiplier = next;
}

void ScoreManager::createPopUp(const engine::Template& t, engine::Vector3 pixel) {
    if (!t) return;
    engine::Vector3 at{pixel.x / static_cast<float>(engine::Screen::width()),
                       pixel.y / static_cast<float>(engine::Screen::height()), 0.0f};
    engine::instantiate(t, at, engine::Quaternion::identity(), popUpLayer());
}

engine::Transform* popUpLayer() {
    // Pop-ups and splashes go under the scene's "PopUps" object (at the origin, drawn before the
    // screens) so that they never cover a menu; without one they go to the scene root.
    engine::GameObject* layer = engine::GameObject::find("/PopUps");
    return layer ? &layer->transform() : nullptr;
}

} // namespace gd
