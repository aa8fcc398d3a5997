// CCallFunc and CCallFuncWithObj: instantaneous actions that call a function when run, then
// report their completion at once, inside runAction. They keep no state and complete again
// every time they are run.
#pragma once

#include <functional>

#include "engine/core/GameObject.h"
#include "framework/actions/CAction.h"

namespace gd {

class CCallFunc : public CAction {
public:
    using CallBack = std::function<void()>;

    static void describe(engine::Describe<CCallFunc>& d);

    CallBack animationCompleteCallBack; // may be empty

    void actionWithCallBack(CallBack pCompletionCallBack) {
        animationCompleteCallBack = std::move(pCompletionCallBack);
    }

    // Calls animationCompleteCallBack, then the completion hook, both before returning.
    void runAction() override;
};

class CCallFuncWithObj : public CAction {
public:
    // `obj` is _CallBackGameObject, or nullptr when that object is gone.
    using CallBack = std::function<void(engine::GameObject* obj)>;

    static void describe(engine::Describe<CCallFuncWithObj>& d);

    CallBack animationCompleteCallBack; // may be empty
    engine::Ref<engine::GameObject> _CallBackGameObject;

    void actionWithCallBack(CallBack pCompletionCallBack, engine::GameObject* pGameObject) {
        animationCompleteCallBack = std::move(pCompletionCallBack);
        _CallBackGameObject = pGameObject;
    }

    void runAction() override;
};

} // namespace gd
