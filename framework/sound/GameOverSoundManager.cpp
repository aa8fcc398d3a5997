// The game-over jingle, played once after a delay.
#include "framework/sound/GameOverSoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Time.h"

namespace gd {

// Notes the game clock in start and, on the first update at least delay seconds later, plays the
// clip at the world origin. The played flag is set even without a clip, so later updates return at
// once.
void GameOverSoundManager::describe(engine::Describe<GameOverSoundManager>& d) {
    d.field("_gameOverSound", &GameOverSoundManager::_gameOverSound).field("delay", &GameOverSoundManager::delay);
}

void GameOverSoundManager::start() { loadTime = engine::Time::time(); }

void GameOverSoundManager::update() {
    if (played || engine::Time::time() - loadTime < delay) return;
    if (_gameOverSound) engine::AudioSource::playClipAtPoint(_gameOverSound, engine::Vector3::zero());
    played = true;
}

} // namespace gd
