// GameSession: its publication, and the out-of-line destructor that gives the interface one home
// for its type information.
#include "framework/session/GameSession.h"

#include "engine/core/Context.h"

namespace gd {

namespace {
struct Publications {
    engine::Signal<GameSession&> published;
};
} // namespace

GameSession::~GameSession() = default;

void GameSession::publish(GameSession& session) {
    instance = &session;
    // The session's own engine hears of it, whichever engine is current.
    engine::Context* owner = engine::contextOf(session);
    (owner ? *owner : engine::Context::current()).get<Publications>().published.emit(session);
}

engine::Signal<GameSession&>& GameSession::published() {
    return engine::Context::current().get<Publications>().published;
}

} // namespace gd
