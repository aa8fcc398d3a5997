// The cracked egg left where a bird hit: it plays the crack and throws a splash of egg onto
// the screen over the egg; EggLiquidManager fades the splash out and removes it.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"

namespace gd {

class CrackedEggs : public engine::Component {
public:
    static void describe(engine::Describe<CrackedEggs>& d);

    std::shared_ptr<engine::AudioClip> _crackSound;
    engine::Template _eggLiquid;

    void start() override;
    void GanerateEggLiquid();
};

class EggLiquidManager : public engine::Component {
public:
    static void describe(engine::Describe<EggLiquidManager>& d);

    float alpha = 1.0f;

    void start() override;
    void update() override;
};

} // namespace gd
