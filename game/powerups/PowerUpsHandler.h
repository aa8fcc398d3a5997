// PowerUpsHandler: the power-up usage counter whose limits gate the double tap and the icons.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class SuperFlickManager;

// Registers itself as the scene's instance when it first runs, with the counter at 1 and a
// copy of the stock. While the counter is above 4 the icons are kept hidden (and above 5 the
// double tap is off); nothing raises it, so with the start value both limits stay unreached.
class PowerUpsHandler final : public engine::Component {
public:
    static void describe(engine::Describe<PowerUpsHandler>& d);

    static inline engine::ContextRef<PowerUpsHandler> instance;
    engine::Ref<SuperFlickManager> _superFlickManager;
    std::int32_t CountPowerUp = 0;
    std::int32_t powerUps = 0; // the stock when the scene started

    void start() override;
    void update() override;
};

} // namespace gd
