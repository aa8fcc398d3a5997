// ScoreTextureMovement: a score or multiplier pop-up that grows in, then rises and fades, and
// is removed once it has left the top of the screen or, with a life time, when that is over.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/ui/Rect.h"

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
    float _appearDelay = 0.2f; // seconds it waits, unseen unless _startScale > 0, before it grows
    float _startScale = 0.0f;  // share of its own scale it appears at
    // Seconds of game time it lives, fading out over the last kFadeOut of them; 0: until it
    // has risen off the screen.
    float _lifeTime = 0.0f;
    static constexpr float kFadeOut = 0.2f;

    void start() override;
    void update() override;

    // Where its picture is now at its full size (pixels); empty without a picture.
    engine::Rect pictureRect(int screenWidth, int screenHeight);
    // How far it still rises (pixels) before its life time is over; 0 without a life time.
    float riseLeft(int screenHeight) const;

private:
    bool started_ = false;
};

} // namespace gd
