// The worth and the sound of a flick.
#include "game/flick/FlickRule.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/birds/AIManager.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/PlayStats.h"
#include "game/session/ScoreManager.h"

namespace gd::FlickRule {

// Decides whether a flick counts, and pays it out. The two tests look at depth and at the object's
// name; award() uses the name test to choose the clip and makes its own depth test for the bonus.
// It does not call scoresAt(), so a caller has to check that first.
bool scoresAt(float z) { return z > kEggLineZ; }

bool isBlackBird(const AIManager& bird) {
    const std::string& name = bird.gameObject().name();
    return name == "Black1" || name == "Black2";
}

void award(AIManager& bird, ScoreManager* score, engine::Vector3 popUpAt,
           const std::shared_ptr<engine::AudioClip>& flickSound,
           const std::shared_ptr<engine::AudioClip>& blackBirdSound) {
    const auto& clip = isBlackBird(bird) ? blackBirdSound : flickSound;
    if (clip) engine::AudioSource::playClipAtPoint(clip, engine::Vector3::zero());
    const bool close = bird.transform().position().z <= kCloseZ;
    if (close) ++PlayStats::current().closeFlicks;
    if (ImpactFeedback* feel = ImpactFeedback::instance.get()) feel->OnFlick(bird.transform().position());
    // The sound, the closeFlicks count and the impact feedback are already done here, so a null
    // score loses just the points and the pop-up.
    if (!score) return;
    score->AddScore(kPoints, close ? kCloseBonus : 0);
    score->DisplayScore(popUpAt, close);
}

} // namespace gd::FlickRule
