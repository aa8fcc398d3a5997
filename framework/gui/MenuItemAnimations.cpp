// Menu item animations: the delay and motion scripts on host objects, and the entry and exit
// steps of the three animation components.
#include "framework/gui/MenuItemAnimations.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/actions/CCallFunc.h"
#include "framework/actions/CDelayTime.h"
#include "framework/actions/CompositeActions.h"
#include "framework/actions/PlatformColorActions.h"
#include "framework/actions/TransformActions.h"
#include "framework/gui/Resizing.h"

namespace gd {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// The fixed ends of the fades. The neutral colours of an image and of a text differ, so code that
// picks a fade end must first find out which of the two the item has, as
// MenuItemAnim::beginEntryAnimation and MenuItemExitAnim do.
const Color kClear{0, 0, 0, 0};
const Color kImageNeutral{0.5f, 0.5f, 0.5f, 1};
const Color kTextNeutral{1, 1, 1, 1};

// The ease that drives `inner` for an animation kind (any kind but the three shaped ones is
// linear).
CAction* wrapInEase(GameObject* host, CAction* inner, EaseActionType kind, EaseType shape) {
    // The ease is a component on the same host as `inner`, so both go when the host is destroyed.
    // In practice the default case serves EaseNormal and ignores `shape`: playMotion and
    // reverseAnimation deal with EaseNone themselves and build no motion script for it.
    switch (kind) {
    case EaseActionType::EaseCubic: {
        auto* e = host->addComponent<CEaseCubic>();
        e->actionWithAction(inner, shape);
        return e;
    }
    case EaseActionType::EaseExponential: {
        auto* e = host->addComponent<CEaseExponential>();
        e->actionWithAction(inner, shape);
        return e;
    }
    case EaseActionType::EaseElastic: {
        auto* e = host->addComponent<CEaseElastic>();
        e->actionWithAction(inner, shape);
        return e;
    }
    default: {
        auto* e = host->addComponent<CEaseNone>();
        e->actionWithAction(inner);
        return e;
    }
    }
}

// The material whose colour is a text's colour; a text without a shared one gets its own, so
// the fade has something to hold.
std::shared_ptr<engine::Material> textMaterial(engine::Text& text) {
    // The new material takes over the colour the text has now, so giving it one does not change
    // its look. A shared material that is already there is used as it is, and everything else that
    // holds it changes colour with this text.
    if (!text.sharedMaterial()) {
        auto m = std::make_shared<engine::Material>();
        m->color = text.material().color;
        text.setSharedMaterial(std::move(m));
    }
    return text.sharedMaterial();
}

void deactivateAndDestroy(GameObject* host) {
    host->setActive(false); // no action of a stopped script runs for the rest of the frame
    engine::destroy(host);
}

} // namespace

// ---------------------------------------------------------------- shared machinery

void MenuItemAnimBase::stopAllActions() {
    // The reference is cleared at once although the host lives on until the end of the frame.
    // stepOnHost compares against it, so a late call from the old host finds a mismatch and does
    // nothing.
    if (GameObject* host = mAnimObj.get()) stopHost(host);
    mAnimObj.reset();
}

void MenuItemAnimBase::stopHost(GameObject* host) { deactivateAndDestroy(host); }

// The steps capture a bare `this`, so they must not be called before `self` has shown that the
// component still exists. Both objects are therefore held as Refs and looked up when the call
// comes, not when the script is built.
std::function<void()> MenuItemAnimBase::stepOnHost(GameObject* host, Step step) {
    return
        [self = engine::Ref<MenuItemAnimBase>(this), hostRef = engine::Ref<GameObject>(host), step = std::move(step)] {
            GameObject* h = hostRef.get();
            MenuItemAnimBase* anim = self.get();
            if (!anim) {
                // The item is gone: its script has nobody to call.
                if (h) deactivateAndDestroy(h);
                return;
            }
            // A script that was stopped (replaced by another start) never calls back.
            if (!h || anim->mAnimObj.get() != h) return;
            // The step may stop this very host or replace it with a new one. That works while its
            // CCallFunc is still running because the host is destroyed only at the end of the
            // frame.
            step();
        };
}

// Stopping first keeps one running host per component. If mAnimObj were simply overwritten, the
// earlier host would go on moving the item with nothing left to stop it.
GameObject* MenuItemAnimBase::newHost(const std::string& name) {
    stopAllActions();
    GameObject* host = engine::Engine::current().createGameObject(name);
    mAnimObj = host;
    return host;
}

// The call-back action is second in the sequence, so the step comes only once `first` has
// finished. Only the sequence is started here; `first` and `call` are left for it to run.
void MenuItemAnimBase::runThenStep(GameObject* host, CAction* first, Step step) {
    auto* call = host->addComponent<CCallFunc>();
    call->actionWithCallBack(stepOnHost(host, std::move(step)));
    auto* sequence = host->addComponent<CSequence>();
    sequence->actionWithActions({first, call});
    sequence->runAction();
}

void MenuItemAnimBase::runDelayScript(const char* name, float delay, Step step) {
    GameObject* host = newHost(name);
    auto* wait = host->addComponent<CDelayTime>();
    wait->actionWithDuration(delay);
    runThenStep(host, wait, std::move(step));
}

// With `visible` false the image and the text stay disabled during the delay only, since
// playMotion enables both when the motion begins. The start scale is set now, so an item that is
// visible waits at its start size.
void MenuItemAnimBase::beginAfterDelay(bool visible, Vector2 startScale, float delay, Step step) {
    stopAllActions();
    showImageAndText(visible);
    setItemScale(startScale);
    runDelayScript("BeginAnim Delay", checkedTime(delay, "_InitialStartDelay"), std::move(step));
}

void MenuItemAnimBase::runMotionScript(const std::string& name, const Motion& m, Step finish) {
    GameObject* item = &gameObject();
    GameObject* host = newHost(name);
    // Each inner action is created before its ease, so the ease's step runs after it in a
    // frame and its eased value is the one that stays.
    auto* move = host->addComponent<CMoveTo>();
    // Only x and y go into the move, so the z of `position` plays no part in a timed motion,
    // whereas instantEnd sets all three coordinates.
    move->actionWith(item, {m.position.x, m.position.y}, m.duration);
    CAction* moveEase = wrapInEase(host, move, m.actionType, m.easeType);
    auto* scale = host->addComponent<CScaleTo>();
    scale->actionWith(item, m.scale, m.duration);
    CAction* scaleEase = wrapInEase(host, scale, m.actionType, m.easeType);
    std::vector<CAction*> parallel{moveEase, scaleEase};
    // One fade is built per item, and an Image takes precedence over a Text. The fade is not
    // wrapped in an ease, so the action type and ease type shape the position and the scale but
    // not the colour.
    if (auto* image = item->getComponent<engine::Image>()) {
        auto* fade = host->addComponent<CChangeColorGUITexture>();
        fade->actionWith(image, m.color, m.duration);
        parallel.push_back(fade);
    } else if (auto* text = item->getComponent<engine::Text>()) {
        auto* fade = host->addComponent<CChangeColorMat>();
        fade->actionWith(textMaterial(*text), m.color, m.duration);
        parallel.push_back(fade);
    } else {
        engine::Log::warning("menu item '" + transform().path() +
                             "' has neither an Image nor a Text: only its placement is animated");
    }
    // The spawn ends with its slowest member, and `finish` waits for it. The fade counts frames
    // while the move and the scale count seconds: a duration of 0.3 gives a fade of about 16
    // frames, roughly 0.27 s at 60 frames per second but 0.53 s at 30, where it outlasts the move.
    auto* spawn = host->addComponent<CSpawnAction>();
    spawn->actionWithActions(parallel);
    runThenStep(host, spawn, std::move(finish));
}

// No host is created here, and `finish` runs before this returns. The item's call-back can
// therefore run inside the call that started the motion, with mAnimObj empty.
void MenuItemAnimBase::instantEnd(const Motion& m, Step finish) {
    transform().setPosition(m.position);
    setItemScale(m.scale);
    setImageColor(m.color);
    setTextColor(m.color);
    finish();
}

// The motion script is told only where to end, so the start colour must be on the item before it
// is built. Position and scale are not set here: the motion begins from what the caller left.
void MenuItemAnimBase::playMotion(Color from, const Motion& to, Step finish) {
    stopAllActions();
    if (auto* image = gameObject().getComponent<engine::Image>()) {
        image->setEnabled(true);
        image->color = from;
    }
    if (auto* text = gameObject().getComponent<engine::Text>()) {
        text->setEnabled(true);
        textMaterial(*text)->color = from;
    }
    if (to.actionType != EaseActionType::EaseNone)
        runMotionScript("BeginAnimation " + gameObject().name(), to, std::move(finish));
    else
        instantEnd(to, std::move(finish));
}

void MenuItemAnimBase::showImageAndText(bool visible) {
    if (auto* image = gameObject().getComponent<engine::Image>()) image->setEnabled(visible);
    if (auto* text = gameObject().getComponent<engine::Text>()) text->setEnabled(visible);
}

// Keeps the present z, as the animations define sizes in x and y only.
void MenuItemAnimBase::setItemScale(Vector2 s) {
    const Vector3 present = transform().localScale();
    transform().setLocalScale({s.x, s.y, present.z});
}

void MenuItemAnimBase::setImageColor(Color c) {
    if (auto* image = gameObject().getComponent<engine::Image>()) image->color = c;
}

void MenuItemAnimBase::setTextColor(Color c) {
    if (auto* text = gameObject().getComponent<engine::Text>()) textMaterial(*text)->color = c;
}

bool MenuItemAnimBase::hasImage() const { return gameObject().getComponent<engine::Image>() != nullptr; }
bool MenuItemAnimBase::hasText() const { return gameObject().getComponent<engine::Text>() != nullptr; }

float MenuItemAnimBase::checkedTime(float value, const char* field) const {
    // NaN fails this comparison as well, so it is logged and replaced by 0 just like a negative
    // value.
    if (value >= 0) return value;
    engine::Log::warning("menu item '" + transform().path() + "': " + field + " " + std::to_string(value) +
                         " is negative; 0 is used");
    return 0;
}

// ---------------------------------------------------------------- MenuItemAnim

void MenuItemAnim::describe(engine::Describe<MenuItemAnim>& d) {
    d.field("mAnimObj", &MenuItemAnim::mAnimObj)
        .field("_StartPos", &MenuItemAnim::_StartPos)
        .field("_EndPos", &MenuItemAnim::_EndPos)
        .field("_StartScale", &MenuItemAnim::_StartScale)
        .field("_EndScale", &MenuItemAnim::_EndScale)
        .field("_FadeIn", &MenuItemAnim::_FadeIn)
        .field("_StartColor", &MenuItemAnim::_StartColor)
        .field("_EndColor", &MenuItemAnim::_EndColor)
        .field("_InitialStartDelay", &MenuItemAnim::_InitialStartDelay)
        .field("_InitialExitDelay", &MenuItemAnim::_InitialExitDelay)
        .field("_duration", &MenuItemAnim::_duration)
        .field("_exitDuration", &MenuItemAnim::_exitDuration)
        .field("_VisibleOnStart", &MenuItemAnim::_VisibleOnStart)
        .field("_actionType", &MenuItemAnim::_actionType)
        .field("_easeType", &MenuItemAnim::_easeType)
        .method("beginEntryAnimation", &MenuItemAnim::beginEntryAnimation)
        .method("beginAnimationFinished", &MenuItemAnim::beginAnimationFinished)
        .method("reverseAnimation", &MenuItemAnim::reverseAnimation)
        .method("reverseAnimationFinished", &MenuItemAnim::reverseAnimationFinished)
        .method("stopAllActions", &MenuItemAnim::stopAllActions);
}

// Only _StartScale, _VisibleOnStart and the delay are read now. Positions, colours, end scale and
// duration are read by beginEntryAnimation, so changes made to them during the delay still count.
void MenuItemAnim::beginAnimationWithCallBack(callBack pCallBack) {
    onEnterCallBack = std::move(pCallBack);
    beginAfterDelay(_VisibleOnStart, _StartScale, _InitialStartDelay, [this] { beginEntryAnimation(); });
}

void MenuItemAnim::beginEntryAnimation() {
    // The colours are written to the fields, not to locals, because the exit uses them too:
    // reverseAnimation fades to _StartColor, so after a faded entry the exit ends transparent.
    if (_FadeIn) {
        _StartColor = kClear;
        _EndColor = kImageNeutral;
    }
    // A text ends in white with or without _FadeIn, because a text material shows its text
    // unchanged at 1, not at 0.5.
    if (hasText()) _EndColor = kTextNeutral;
    // Has to come before playMotion, since the move starts from the item's present place.
    transform().setPosition(_StartPos);
    playMotion(_StartColor,
               {_EndPos, _EndScale, _EndColor, checkedTime(_duration, "_duration"), _actionType, _easeType},
               [this] { beginAnimationFinished(); });
}

void MenuItemAnim::beginAnimationFinished() {
    // After an instant end this is null. If the call-back starts nothing, the comparison below
    // still matches and the stop has nothing to do; if it starts an exit, the new host differs
    // from null and is kept.
    GameObject* finished = mAnimObj.get();
    report(onEnterCallBack);
    // The call-back may have started another animation of this component (an exit at once);
    // only the script that just finished is stopped.
    if (mAnimObj.get() == finished) stopAllActions();
}

void MenuItemAnim::beginReverseAnimationWithCallBack(callBack pCallBack) {
    stopAllActions();
    onExitCallBack = std::move(pCallBack);
    // An exit that interrupts an entry snaps the item to its full end size, while its position and
    // colour stay where the entry had brought them.
    setItemScale(_EndScale);
    runDelayScript("ReverseAnim Delay", checkedTime(_InitialExitDelay, "_InitialExitDelay"),
                   [this] { reverseAnimation(); });
}

void MenuItemAnim::reverseAnimation() {
    stopAllActions();
    if (_actionType != EaseActionType::EaseNone) {
        // Swaps the destination for the start values but keeps the ease as it is: an EaseIn entry
        // also leaves with EaseIn, slow at first, and not with the curve run backwards.
        const Motion m{_StartPos,   _StartScale, _StartColor, checkedTime(_duration, "_duration"),
                       _actionType, _easeType};
        runMotionScript("ReverseAnim", m, [this] { reverseAnimationFinished(); });
        return;
    }
    setImageColor(_StartColor);
    reverseAnimationFinished();
}

void MenuItemAnim::reverseAnimationFinished() {
    // Stops before reporting, so an animation started from the call-back is not stopped by this
    // step.
    stopAllActions();
    if (_VisibleOnStart)
        if (auto* image = gameObject().getComponent<engine::Image>()) image->setEnabled(true);
    report(onExitCallBack);
}

// ---------------------------------------------------------------- entry only and exit only

float MenuItemOneWayAnim::computeAspectFactor() {
    // Example: on a 16:9 screen m is 1.3333 / 1.7778 = 0.75. The first start returns 0.75 / 1 =
    // 0.75, and a second one 0.75 / 0.75 = 1, which changes nothing. If the screen then becomes
    // 4:3, m is 1 and the result 1 / 0.75 = 1.3333 restores the design values. The stored
    // multiplier is a registered field and can be set from outside, so zero, negative or
    // non-finite values count as 1.
    mfCurrentResolution = DesignBox::current().screenAspect();
    const float m = mfDefaultResolution / mfCurrentResolution;
    // Only the change since the values were last corrected is applied now.
    const float applied = (mfResMultiplier > 0 && std::isfinite(mfResMultiplier)) ? mfResMultiplier : 1.0f;
    mfResMultiplier = m;
    return m / applied;
}

template <class T>
void MenuItemOneWayAnim::describeOneWay(engine::Describe<T>& d, const char* fadeName, bool T::*fade) {
    // A template because the fade flag is a member of the derived type, under a different name in
    // each.
    d.field("mAnimObj", &T::mAnimObj)
        .field("_EndPos", &T::_EndPos)
        .field("_StartScale", &T::_StartScale)
        .field("_EndScale", &T::_EndScale)
        .field(fadeName, fade)
        .field("_StartColor", &T::_StartColor)
        .field("_EndColor", &T::_EndColor)
        .field("_InitialStartDelay", &T::_InitialStartDelay)
        .field("_duration", &T::_duration)
        .field("_VisibleOnStart", &T::_VisibleOnStart)
        .field("_alignCenterAccordingToScreen", &T::_alignCenterAccordingToScreen)
        .field("_adjustSizeAccordingToScreen", &T::_adjustSizeAccordingToScreen)
        .field("_actionType", &T::_actionType)
        .field("_easeType", &T::_easeType)
        .field("mfDefaultResolution", &T::mfDefaultResolution)
        .field("mfCurrentResolution", &T::mfCurrentResolution)
        .field("mfResMultiplier", &T::mfResMultiplier)
        .method("beginEntryAnimation", &T::beginEntryAnimation)
        .method("beginAnimationFinished", &T::beginAnimationFinished)
        .method("stopAllActions", &T::stopAllActions);
}

void MenuItemOneWayAnim::beginOneWay(callBack pCallBack, bool alignPresentPosition) {
    // Call this once per start and share the result: it records the new correction, so a second
    // call would return 1 and leave some values uncorrected.
    const float f = computeAspectFactor();
    if (_alignCenterAccordingToScreen) {
        if (alignPresentPosition) {
            Vector3 p = transform().position();
            p.x = align(p.x, f);
            transform().setPosition(p);
        }
        // Scales the distance from the screen's centre: with f = 0.75 an x of 0.9 becomes 0.75 ×
        // 0.4 + 0.5 = 0.8, and 0.5 stays put.
        _EndPos.x = align(_EndPos.x, f);
    }
    if (_adjustSizeAccordingToScreen) {
        // Only the widths change, so an item keeps its shape: a width of 0.22 becomes 0.165 on a
        // 16:9 screen, which is the same length relative to the screen's height. This must precede
        // beginAfterDelay, which applies _StartScale at once.
        _StartScale.x *= f;
        _EndScale.x *= f;
    }
    onCallBack = std::move(pCallBack);
    beginAfterDelay(_VisibleOnStart, _StartScale, _InitialStartDelay, [this] { beginEntryAnimation(); });
}

void MenuItemOneWayAnim::beginEntryAnimation() {
    playMotion(_StartColor,
               {_EndPos, _EndScale, _EndColor, checkedTime(_duration, "_duration"), _actionType, _easeType},
               [this] { beginAnimationFinished(); });
}

void MenuItemOneWayAnim::beginAnimationFinished() {
    // The finished host is dropped before the call-back runs, so a new animation started there
    // keeps its own host. MenuItemAnim's entry reports first and therefore needs a comparison
    // instead.
    stopAllActions();
    report(onCallBack);
}

void MenuItemEntryAnim::describe(engine::Describe<MenuItemEntryAnim>& d) {
    d.field("mAnimObj", &MenuItemEntryAnim::mAnimObj).field("_textColor", &MenuItemEntryAnim::_textColor);
    describeOneWay(d, "_FadeIn", &MenuItemEntryAnim::_FadeIn);
}

// The entry fades from transparent black (when _FadeIn) to _textColor, and aligns the item's
// own x as well as the destination's.
void MenuItemEntryAnim::beginAnimationWithCallBack(callBack pCallBack) {
    // Without _FadeIn the start colour is the one already in the field. The end colour is
    // overwritten at each start, so a layout sets it through _textColor, for an image as well as
    // for a text.
    if (_FadeIn) _StartColor = kClear;
    _EndColor = _textColor;
    beginOneWay(std::move(pCallBack), true);
}

void MenuItemExitAnim::describe(engine::Describe<MenuItemExitAnim>& d) {
    describeOneWay(d, "_FadeOut", &MenuItemExitAnim::_FadeOut);
}

// The exit fades (when _FadeOut) from the colour that shows the item unchanged (0.5 grey for
// an image, white for a text's material) to transparent black; the item's own x stays.
void MenuItemExitAnim::beginAnimationWithCallBack(callBack pCallBack) {
    if (_FadeOut) {
        _EndColor = kClear;
        // An item with both an image and a text uses the image's neutral colour. An item with
        // neither gets it too, without effect, since there is nothing to colour.
        _StartColor = hasImage() || !hasText() ? kImageNeutral : kTextNeutral;
    }
    // False, because aligning the present x would make the item jump sideways before its exit
    // begins; only the destination is corrected.
    beginOneWay(std::move(pCallBack), false);
}

} // namespace gd
