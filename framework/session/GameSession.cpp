// GameSession: the out-of-line destructor gives the interface one home for its type information.
#include "framework/session/GameSession.h"

namespace gd {

GameSession::~GameSession() = default;

} // namespace gd
