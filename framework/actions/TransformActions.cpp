// Move, rotate and scale actions: the one instantiation of each, so every user shares it.
#include "framework/actions/TransformActions.h"

namespace gd {

template class CTransformTo<WorldPositionXY>;
template class CTransformTo<WorldAngles>;
template class CTransformTo<GivenStartAngles>;
template class CTransformTo<LocalScaleXY>;

} // namespace gd
