// LeftHandedLayout: on the super flick's screen (beside its ScreenDesignFit), puts the power-up
// button in the lower left corner while the player plays left-handed (PlayerSettings), in the
// lower right otherwise; the change shows at once. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class LeftHandedLayout final : public engine::Component {
public:
    static void describe(engine::Describe<LeftHandedLayout>& d);
    void update() override;
};

} // namespace gd
