// ScoreTextureMovement: a score or multiplier pop-up that grows in, then rises and fades, and
// is removed once it has left the top of the screen.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace gd {

class ScoreTextureMovement : public engine::Component {
public:
    static void describe(engine::Describe<ScoreTextureMovement>& d);

    float _speed = 0.3f;      // normalised screen units per second
    float _scaleSpeed = 1.0f; // scale growth per second
    engine::Transform* myTransform = nullptr;
    std::shared_ptr<engine::AudioClip> _onLoadClip;
    engine::Vector3 _targetScale;
    float alpha = 1.0f;
    float _mStartTime = 0;

    void start() override;
    void update() override;
};

} // namespace gd
