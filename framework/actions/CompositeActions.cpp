// Composite actions: sequence, spawn and repeat, driven by their children's completion hooks.
#include "framework/actions/CompositeActions.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gd {

// ---------------------------------------------------------------- children of a group

void CActionGroup::adoptChildren(const std::vector<CAction*>& actions, const char* typeName) {
    marrActionsArray.clear();
    for (CAction* child : actions) {
        if (!child) {
            engine::Log::warning(std::string(typeName) + " on '" + gameObject().name() +
                                 "': a null child action was skipped");
            continue;
        }
        // The hook holds a handle, not a pointer: a group destroyed before its children is no
        // longer called.
        child->internalAnimationCallBack = [group = engine::Ref<CActionGroup>(this)](CAction* a) {
            if (CActionGroup* g = group.get()) g->onInternalCallBack(a);
        };
        marrActionsArray.emplace_back(child);
    }
    actionCount = static_cast<std::int32_t>(marrActionsArray.size());
}

void CActionGroup::pauseAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->pauseAction();
}

void CActionGroup::resumeAction() {
    for (auto& child : marrActionsArray)
        if (CAction* c = child.get()) c->resumeAction();
}

// ---------------------------------------------------------------- CSequence

void CSequence::describe(engine::Describe<CSequence>& d) { d.inherit<CAction>(); }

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

// ---------------------------------------------------------------- CSpawnAction

void CSpawnAction::describe(engine::Describe<CSpawnAction>& d) { d.inherit<CAction>(); }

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
