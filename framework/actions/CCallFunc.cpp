// CCallFunc and CCallFuncWithObj: call, then report, inside runAction.
#include "framework/actions/CCallFunc.h"

#include "engine/core/FieldCodec.h"

namespace gd {

void CCallFunc::describe(engine::Describe<CCallFunc>& d) { d.inherit<CAction>(); }

void CCallFunc::runAction() {
    if (animationCompleteCallBack) {
        CallBack call = animationCompleteCallBack; // the call-back may replace itself
        call();
    }
    raiseInternalCallBack();
}

void CCallFuncWithObj::describe(engine::Describe<CCallFuncWithObj>& d) {
    d.inherit<CAction>().field("_CallBackGameObject", &CCallFuncWithObj::_CallBackGameObject);
}

void CCallFuncWithObj::runAction() {
    if (animationCompleteCallBack) {
        CallBack call = animationCompleteCallBack;
        call(_CallBackGameObject.get());
    }
    raiseInternalCallBack();
}

} // namespace gd
