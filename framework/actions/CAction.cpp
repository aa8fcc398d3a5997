// CAction: registry table and the shared completion-hook call.
#include "framework/actions/CAction.h"

#include "engine/core/FieldCodec.h"

namespace gd {

// Makes the shared settings and run controls reachable by name, and gives actions one way to
// report their end: the hook runs synchronously, and without one the report does nothing.
void CAction::describe(engine::Describe<CAction>& d) {
    d.field("_SelfUpdate", &CAction::_SelfUpdate)
        .field("_duration", &CAction::_duration)
        .method("runAction", &CAction::runAction)
        .method("pauseAction", &CAction::pauseAction)
        .method("resumeAction", &CAction::resumeAction);
}

void CAction::raiseInternalCallBack() {
    if (!internalAnimationCallBack) return;
    internalCallBack hook = internalAnimationCallBack;
    hook(this);
}

} // namespace gd
