// GameOverSoundManager: plays the game-over jingle once, `delay` seconds of game time after its
// object first runs (it comes with the game-over screen).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class GameOverSoundManager final : public engine::Component {
public:
    static void describe(engine::Describe<GameOverSoundManager>& d);

    std::shared_ptr<engine::AudioClip> _gameOverSound;
    float loadTime = 0.0f; // game clock at the first run, seconds
    float delay = 0.0f;    // seconds
    bool played = false;

    void start() override;
    void update() override;
};

} // namespace gd
