// screenTransition: white ambient light, held for 1 s, then a fade to black.
#include "framework/gui/ScreenTransition.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/PlatformColorActions.h"

namespace gd {

// Builds the whole effect once in start() from three action components on its own object: the hold
// and the fade are only set up there, and the sequence that takes both is what gets run.
void screenTransition::describe(engine::Describe<screenTransition>&) {}

void screenTransition::start() {
    engine::RenderSettings::setAmbientLight(engine::Color::white());
    auto* hold = gameObject().addComponent<CDelayTime>();
    hold->actionWithDuration(1.0f);
    auto* fade = gameObject().addComponent<CScreenChangeColor>();
    fade->actionWith(engine::Color::black(), 1.0f);
    auto* sequence = gameObject().addComponent<CSequence>();
    // List order is play order, so swapping the two would start the fade at once.
    sequence->actionWithActions({hold, fade});
    sequence->runAction();
}

} // namespace gd
