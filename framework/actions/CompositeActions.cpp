// Composite actions: sequence, spawn and repeat, driven by their children's completion hooks.
#include "framework/actions/CompositeActions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gd {

namespace {
// Takes the children, skipping null entries, and points each child's hook at `handler`.
template <class Composite, class Handler>
std::vector<engine::Ref<CAction>> adoptChildren(Composite* self, const std::vector<CAction*>& actions, Handler handler,
                                                const char* typeName) {
    std::vector<engine::Ref<CAction>> children;
    for (CAction* child : actions) {
        if (!child) {
            engine::Log::warning(std::string(typeName) + " on '" + self->gameObject().name() +
                                 "': a null child action was skipped");
            continue;
        }
        // The handler holds a handle, not a pointer: a composite destroyed before its children
        // is no longer called.
        child->internalAnimationCallBack = [composite = engine::Ref<Composite>(self), handler](CAction* a) {
            if (Composite* c = composite.get()) (c->*handler)(a);
        };
        children.emplace_back(child);
    }
    return children;
}
} // namespace

// ---------------------------------------------------------------- CSequence

void CSequence::describe(engine::Describe<CSequence>& d) { d.inherit<CAction>(); }

void CSequence::actionWithActions(const std::vector<CAction*>& actions) {
    marrActionsArray = adoptChildren(this, actions, &CSequence::onInternalCallBack, "CSequence");
    actionCount = static_cast<std::int32_t>(marrActionsArray.size());
}

void CSequence::runAction() {
    if (actionCount <= 0) return;
    actionIndex = 0;
    if (CAction* first = marrActionsArray[0].get()) first->runAction();
}

void CSequence::onInternalCallBack(CAction*) {
    ++actionIndex;
    if (actionIndex >= actionCount) {
        raiseInternalCallBack();
        return;
    }
    // A child destroyed meanwhile cannot run; the sequence then waits for ever, as it would
    // for any child that never completes.
    if (CAction* next = marrActionsArray[static_cast<std::size_t>(actionIndex)].get()) next->runAction();
}

void CSequence::pauseAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->pauseAction();
}

void CSequence::resumeAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->resumeAction();
}

// ---------------------------------------------------------------- CSpawnAction

void CSpawnAction::describe(engine::Describe<CSpawnAction>& d) { d.inherit<CAction>(); }

void CSpawnAction::actionWithActions(const std::vector<CAction*>& actions) {
    marrActionsArray = adoptChildren(this, actions, &CSpawnAction::onInternalCallBack, "CSpawnAction");
    actionCount = static_cast<std::int32_t>(marrActionsArray.size());
}

void CSpawnAction::runAction() {
    // A copy: a child that completes at once may start code that hands out new children.
    std::vector<engine::Ref<CAction>> children = marrActionsArray;
    for (auto& child : children)
        if (CAction* c = child.get()) c->runAction();
}

void CSpawnAction::onInternalCallBack(CAction*) {
    --actionCount;
    if (actionCount <= 0) raiseInternalCallBack();
}

void CSpawnAction::pauseAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->pauseAction();
}

void CSpawnAction::resumeAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->resumeAction();
}

// ---------------------------------------------------------------- CRepeat

void CRepeat::describe(engine::Describe<CRepeat>& d) { d.inherit<CAction>().field("_loop", &CRepeat::_loop); }

void CRepeat::actionWithAction(CAction* pAction, int pLoops) {
    mTargetAction = pAction;
    if (pAction) {
        pAction->internalAnimationCallBack = [self = engine::Ref<CRepeat>(this)](CAction* a) {
            if (CRepeat* r = self.get()) r->OnInternalCallBack(a);
        };
    }
    _loop = pLoops;
}

void CRepeat::runAction() { runChild(); }

void CRepeat::runChild() {
    if (mbRunningChild) {
        mbRunAgain = true; // picked up by the loop below
        return;
    }
    mbRunningChild = true;
    do {
        mbRunAgain = false;
        if (CAction* child = mTargetAction.get()) child->runAction();
        if (mbRunAgain && _loop < 0) {
            // For ever and instantaneous: one run per frame keeps the frame loop alive.
            mbRunAgain = false;
            mbRunNextFrame = true;
        }
    } while (mbRunAgain);
    mbRunningChild = false;
}

void CRepeat::OnInternalCallBack(CAction*) {
    if (_loop != 0) {
        if (_loop > 0) --_loop;
        runChild();
    } else {
        raiseInternalCallBack();
    }
}

void CRepeat::update() {
    if (!mbRunNextFrame) return;
    mbRunNextFrame = false;
    runChild();
}

void CRepeat::pauseAction() {
    if (CAction* child = mTargetAction.get()) child->pauseAction();
}

void CRepeat::resumeAction() {
    if (CAction* child = mTargetAction.get()) child->resumeAction();
}

} // namespace gd
