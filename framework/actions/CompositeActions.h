// Composite actions: CSequence runs its children one after another, CSpawnAction runs them all
// at once and finishes when the last has, CRepeat runs one child again a number of times or
// for ever. A composite learns of a child's end only through the child's completion hook,
// which it installs when the child is handed to it (so a child reports to the last composite
// or ease it was handed to). Composites refer to their children and never own them; a
// composite destroyed before its children is simply no longer told.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/actions/CAction.h"

namespace gd {

// What a sequence and a spawn share: their children, and pause and resume forwarded to every
// child (children that are not running ignore them). Not a layout type of its own.
class CActionGroup : public CAction {
public:
    std::vector<engine::Ref<CAction>> marrActionsArray; // in the order handed over
    std::int32_t actionCount = 0;                       // set to the number of children by actionWithActions

    void pauseAction() override;
    void resumeAction() override;

protected:
    // Takes the children, skipping null entries (with a warning naming `typeName`: they could
    // never run or report), installs onInternalCallBack as the hook of each, and sets
    // actionCount to their number.
    void adoptChildren(const std::vector<CAction*>& actions, const char* typeName);
    // A child finished.
    virtual void onInternalCallBack(CAction* action) = 0;
};

class CSequence : public CActionGroup {
public:
    static void describe(engine::Describe<CSequence>& d);

    std::int32_t actionIndex = 0; // child running now; actionCount: children registered

    void actionWithActions(const std::vector<CAction*>& actions) { adoptChildren(actions, "CSequence"); }

    // Runs child 0; an empty sequence does nothing and never completes.
    void runAction() override;

private:
    // Any child finished: start the next one in the same call chain, or report the end.
    void onInternalCallBack(CAction* action) override;
};

class CSpawnAction : public CActionGroup {
public:
    static void describe(engine::Describe<CSpawnAction>& d);

    // actionCount: children still to finish.
    void actionWithActions(const std::vector<CAction*>& actions) { adoptChildren(actions, "CSpawnAction"); }

    // Runs every child in array order; a child that completes inside its own runAction (a
    // CCallFunc) reports during this loop.
    void runAction() override;

private:
    void onInternalCallBack(CAction* action) override;
};

class CRepeat : public CAction {
public:
    static void describe(engine::Describe<CRepeat>& d);

    std::int32_t _loop = 0; // repetitions still to run; negative: for ever. Used up, not reset.
    engine::Ref<CAction> mTargetAction;

    // The child runs 1 + pLoops times (for ever when pLoops is negative).
    void actionWithAction(CAction* pAction, int pLoops);

    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    // Only acts for a never-ending repeat of a child that completes inside its own runAction:
    // such a child is run again once per frame instead of without end inside one call.
    void update() override;

private:
    void OnInternalCallBack(CAction* action);
    // Runs the child; completions that arrive while it runs are handled in a loop rather than
    // by recursion, so many repetitions of an instantaneous child need no stack.
    void runChild();
    bool mbRunningChild = false;
    bool mbRunAgain = false;     // the child completed inside runChild and must run again
    bool mbRunNextFrame = false; // a never-ending instantaneous repeat, continued in update()
};

} // namespace gd
