// Object liveness: the shared cell that Ref<T> reads.
#include "engine/core/Object.h"

namespace engine {

Object::Object() : liveness_(std::make_shared<Object*>(this)) {}

Object::~Object() { *liveness_ = nullptr; }

} // namespace engine
