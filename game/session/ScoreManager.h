// ScoreManager: the score of the game in play, its multiplier, the threshold of the next
// super-flick attempt, and the score and multiplier pop-ups. Only its operations change them
// (layouts set the fields by name through the registry); scoreChanged tells listeners.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"
#include "engine/core/Template.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace gd {

class SuperFlickManager;

// The parent of score pop-ups and egg splashes, or nullptr for the scene root.
engine::Transform* popUpLayer();

// Screen rectangles (pixels, origin bottom-left) of what the in-game HUD shows now: the HUD
// screen's pieces, its pause button, the super-flick attempt icons and the multiplier badge.
std::vector<engine::Rect> hudRects();

class ScoreManager : public engine::Component {
public:
    static void describe(engine::Describe<ScoreManager>& d);

    static inline engine::ContextRef<ScoreManager> instance;
    // The preference that keeps the best score (an integer, 0 when absent).
    static constexpr const char* kBestScoreKey = "DB_BestScore";
    bool _IsAndroid = false;
    // Leaderboard-button pictures the screens show when _IsAndroid is set.
    std::shared_ptr<engine::Texture> _NormalAndroidGameCenterTexture, _PressedAndroidGameCenterTexture;
    // Two templates each: without and with the close-bird bonus.
    std::vector<engine::Template> _normalScoreTexture, _doubleScoreTexture, _tripleScoreTexture, _fourScoreTexture;
    engine::Template _doubleMultiPlier, _tripleMultiPlier, _fourMultiPlier;
    engine::Color _scoreColor;
    engine::Ref<SuperFlickManager> _superFlickManager; // grows the super-flick stock

    void awake() override;
    void start() override;

    void Init();
    void AddScore(int _mScoreToAdd, int _mBonusPoints);
    void DisplayScore(engine::Vector3 _mAiHitScreenPosition, bool _mHaveBonus);
    void SetMultiplier(int valueToSet, engine::Vector3 _mAiHitScreenPosition);
    int GetScore() const { return _currentScore; }
    int scoreMultiplier() const { return _scoreMultiplier; }      // 1 to 4
    int bestScore() const { return _bestScore; }                  // the stored best when the game began
    float checkValue() const { return _mCheckValue; }             // score of the next super-flick attempt
    float tempCurrentScore() const { return _mTempCurrentScore; } // the score as a float, from AddScore

    // Fired whenever the score changes (a flick, a restart), with the new score, once per change.
    engine::Signal<int> scoreChanged;

private:
    void setScore(std::int32_t score);

    // Creates the pop-up at the pixel, then moves it as little as it takes to keep it clear of
    // the HUD and of the other pop-ups, and on the screen for the whole of its rise.
    void createPopUp(const engine::Template& t, engine::Vector3 pixel);

    std::int32_t _currentScore = 0;
    std::int32_t _bestScore = 0;
    float _mTempCurrentScore = 0;
    float _mCheckValue = 10000.0f;
    std::int32_t _scoreMultiplier = 1;
};

} // namespace gd
