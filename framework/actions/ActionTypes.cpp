// One place that lists the action engine's component types.
#include "framework/actions/ActionTypes.h"

#include "engine/core/Registry.h"
#include "engine/sprites/SpriteBatcherTypes.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/actions/CCallFunc.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/ColorActions.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/EaseActions.h"
#include "framework/actions/TransformActions.h"

namespace gd {

// CActionGroup and CColorAction are absent because they have pure virtual methods, so no object of
// either can be created. A new concrete action needs its own line here to be known by name.
void registerActionTypes() {
    using engine::Registry::add;
    // Action fields refer to batcher sprites.
    engine::registerSpriteBatcherTypes();
    // The base type can be created too, but its runAction does nothing and never reports
    // completion.
    add<CAction>("CAction");
    add<CDelayTime>("CDelayTime");
    add<CCallFunc>("CCallFunc");
    add<CCallFuncWithObj>("CCallFuncWithObj");
    add<CMoveTo>("CMoveTo");
    add<CRotateTo>("CRotateTo");
    add<CRotateFromTo>("CRotateFromTo");
    add<CScaleTo>("CScaleTo");
    add<CChangeColor>("CChangeColor");
    add<CChangeColorMat>("CChangeColorMat");
    // The children of the composites are not described as fields; code hands them over through
    // actionWithActions or actionWithAction.
    add<CSequence>("CSequence");
    add<CSpawnAction>("CSpawnAction");
    add<CRepeat>("CRepeat");
    add<CEaseAction>("CEaseAction");
    add<CEaseNone>("CEaseNone");
    add<CEaseCubic>("CEaseCubic");
    add<CEaseExponential>("CEaseExponential");
    add<CEaseElastic>("CEaseElastic");
}

} // namespace gd
