// Cracked egg sound and splash, and the splash's per-frame fade.
#include "game/birds/CrackedEggs.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/ScoreManager.h"

namespace gd {

// Plays the crack and puts a splash of egg on the screen, then fades that splash away. CrackedEggs
// does its work once, in start(): sound, impact feedback, then GanerateEggLiquid(), which
// instantiates the splash template. EggLiquidManager is a separate component that lowers the alpha
// of its own object's Image and finally destroys the object.
void CrackedEggs::describe(engine::Describe<CrackedEggs>& d) {
    d.field("_crackSound", &CrackedEggs::_crackSound)
        .field("_eggLiquid", &CrackedEggs::_eggLiquid)
        .method("GanerateEggLiquid", &CrackedEggs::GanerateEggLiquid);
}

void CrackedEggs::start() {
    if (_crackSound) engine::AudioSource::playClipAtPoint(_crackSound, engine::Vector3::zero());
    if (ImpactFeedback* feel = ImpactFeedback::instance.get()) feel->OnEggCracked();
    GanerateEggLiquid();
}

void CrackedEggs::GanerateEggLiquid() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam || !_eggLiquid) return;
    engine::Vector3 s = cam->worldToScreenPoint(transform().position());
    // Pixels become fractions of the screen: x 960 on a 1920-pixel-wide screen gives 0.5.
    engine::Vector3 at{s.x / static_cast<float>(engine::Screen::width()),
                       s.y / static_cast<float>(engine::Screen::height()), 0};
    engine::instantiate(_eggLiquid, at, engine::Quaternion::identity(), popUpLayer());
}

void EggLiquidManager::describe(engine::Describe<EggLiquidManager>& d) { d.field("alpha", &EggLiquidManager::alpha); }

void EggLiquidManager::start() {
    if (auto* image = gameObject().getComponent<engine::Image>()) alpha = image->color.a;
}

void EggLiquidManager::update() {
    // A fixed step per update: from alpha 1 the splash lasts about 200 updates, from 0.5 about
    // 100.
    alpha -= 0.005f;
    if (auto* image = gameObject().getComponent<engine::Image>()) image->color.a = alpha;
    if (alpha <= 0) engine::destroy(&gameObject());
}

} // namespace gd
