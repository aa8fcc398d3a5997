// GameManager: the button-click sound the screens play, and the first-open grant of one super
// flick to a new installation.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class GameManager : public engine::Component {
public:
    static void describe(engine::Describe<GameManager>& d);

    static inline engine::ContextRef<GameManager> instance;
    std::shared_ptr<engine::AudioClip> _ButtonClick;

    void awake() override;
};

} // namespace gd
