// FlickRule: what a flicked bird is worth and how it sounds, for both flick inputs: 100 points
// times the multiplier, 50 more for a bird close to the eggs, nothing for a bird already at
// them, and the black birds' own sound.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace gd {

class AIManager;
class ScoreManager;

namespace FlickRule {

inline constexpr int kPoints = 100;      // times the multiplier
inline constexpr int kCloseBonus = 50;   // not multiplied
inline constexpr float kCloseZ = 34.0f;  // a bird at this depth or nearer is close
inline constexpr float kEggLineZ = 1.8f; // at this depth or nearer a bird is flung but not scored

// The bird is far enough from the eggs for its flick to score.
bool scoresAt(float z);
// "Black1" and "Black2" have a sound of their own.
bool isBlackBird(const AIManager& bird);

// Scores the flick of `bird` (its depth picks the bonus), all in this frame: plays its sound
// once at the world origin, bursts feathers and holds the game a moment (ImpactFeedback, when
// the scene has one), adds the points and shows the pop-up at `popUpAt` (pixels). `score` may
// be null.
void award(AIManager& bird, ScoreManager* score, engine::Vector3 popUpAt,
           const std::shared_ptr<engine::AudioClip>& flickSound,
           const std::shared_ptr<engine::AudioClip>& blackBirdSound);

} // namespace FlickRule
} // namespace gd
