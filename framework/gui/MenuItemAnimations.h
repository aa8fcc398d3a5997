// Menu item animations: the entry and exit motion of a screen's items, each a short script of
// timed actions. After a start delay the item is put into its start state, then its world
// position (x, y), its scale (x, y) and its colour are animated together, and when all three
// have finished the component calls the call-back the item manager gave it with the item's
// object, exactly once per started animation. Main thread only.
//
//   MenuItemAnim       entry and exit in one component; the exit plays the entry backwards.
//                      The entry jumps to _StartPos when its delay ends.
//   MenuItemEntryAnim  entry only, from wherever the item is towards _EndPos, with aspect
//                      correction (the canvas is designed for 4:3).
//   MenuItemExitAnim   exit only, towards _EndPos, with aspect correction.
//
// Space: positions are canvas world positions (normalised screen units, see engine/ui/Canvas.h);
// scales are the item's local x, y scale, i.e. its size as a fraction of the screen, so
// _StartScale/_EndScale are sizes. Colours: an item's colour is its Image's colour (0.5 grey is
// neutral, so (0.5, 0.5, 0.5, 1) shows the picture as it is) or, for a text-only item, the
// colour of its Text's material (1:1; a text without a material gets one of its own). Times are
// seconds of game time, except that a colour fade takes a fixed 50 × duration frames (+1).
//
// The actions of a running animation live on a host scene object (mAnimObj) created for it at
// the scene root: "BeginAnim Delay" / "ReverseAnim Delay" during the delay, then
// "BeginAnimation <item name>" (or "ReverseAnim") during the motion. Stopping deactivates the
// host and destroys it at the end of the frame; a stopped host never calls back, and a host
// whose component is gone removes itself. Starting any animation of a component stops the one
// it was running, so an interrupted animation never calls its call-back.
//
// Layout example (an item that pops in and fades out on exit):
//   { "type": "MenuItemAnim", "_StartPos": [0.5, 0.3, 0], "_EndPos": [0.5, 0.3, 0],
//     "_StartScale": [0.1, 0.05], "_EndScale": [0.22, 0.12], "_InitialStartDelay": 0.05,
//     "_InitialExitDelay": 0, "_duration": 0.3, "_actionType": "EaseCubic", "_easeType": "EaseOut" }
// Negative delays and durations are taken as 0 (logged).
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "framework/actions/EaseActions.h"

namespace gd {

// Shared machinery of the three animations (the host object, the delay and motion scripts,
// show/hide and item colour). Not a layout type of its own.
class MenuItemAnimBase : public engine::Component {
public:
    // Host of the actions now running for this item; none while idle.
    engine::Ref<engine::GameObject> mAnimObj;

    // Destroys the host object (at the end of the frame) and clears the reference.
    void stopAllActions();

    void onDestroy() override { stopAllActions(); }

protected:
    // A step of the derived component (e.g. [this] { beginEntryAnimation(); }).
    using Step = std::function<void()>;
    struct Motion {
        engine::Vector3 position;
        engine::Vector2 scale;
        engine::Color color;
        float duration;
        EaseActionType actionType;
        EaseType easeType;
    };

    // stopAllActions, then a host named `name` running [CDelayTime(delay), CCallFunc(step)].
    void runDelayScript(const char* name, float delay, Step step);
    // How every entry (and the exit-only component) begins: stopAllActions, the image and the
    // text shown or hidden, the item at `startScale`, then the delay script "BeginAnim Delay"
    // of `delay` (the field _InitialStartDelay) towards `step`.
    void beginAfterDelay(bool visible, engine::Vector2 startScale, float delay, Step step);
    // stopAllActions, then a host named `name` running [spawn(move ease, scale ease, colour),
    // CCallFunc(finish)]. An item with neither image nor text animates placement only (logged).
    void runMotionScript(const std::string& name, const Motion& m, Step finish);
    // The end state at once, then `finish`.
    void instantEnd(const Motion& m, Step finish);
    // The motion every animation but MenuItemAnim's exit plays once its delay is over:
    // stopAllActions, the image and the text shown in `from`, then the motion script to `to`
    // on a host named "BeginAnimation <item name>", or its end at once for EaseNone.
    void playMotion(engine::Color from, const Motion& to, Step finish);

    void showImageAndText(bool visible);
    void setItemScale(engine::Vector2 s);
    void setImageColor(engine::Color c);
    void setTextColor(engine::Color c);
    bool hasImage() const;
    bool hasText() const;
    // Negative values are taken as 0, with a log line naming the item and the field.
    float checkedTime(float value, const char* field) const;
    // Calls f(item) for this component's item when f is set. A copy is called: the call-back
    // may start another animation that replaces it.
    void report(const std::function<void(engine::GameObject*)>& f) {
        if (!f) return;
        std::function<void(engine::GameObject*)> copy = f;
        copy(&gameObject());
    }

private:
    // stopAllActions, then a new host object named `name` at the scene root as mAnimObj.
    engine::GameObject* newHost(const std::string& name);
    // Runs [first, CCallFunc(step)] as a CSequence on `host`.
    void runThenStep(engine::GameObject* host, CAction* first, Step step);
    // The step of a CCallFunc on `host`: runs only while `host` is still the running host.
    std::function<void()> stepOnHost(engine::GameObject* host, Step step);
    void stopHost(engine::GameObject* host);
};

class MenuItemAnim : public MenuItemAnimBase {
public:
    using callBack = std::function<void(engine::GameObject* pObj)>;

    static void describe(engine::Describe<MenuItemAnim>& d);

    callBack onEnterCallBack;
    callBack onExitCallBack;
    engine::Vector3 _StartPos{0, 0, 0};
    engine::Vector3 _EndPos{0, 0, 0};
    engine::Vector2 _StartScale{1, 1};
    engine::Vector2 _EndScale{1, 1};
    bool _FadeIn = true;
    engine::Color _StartColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color _EndColor{0.5f, 0.5f, 0.5f, 1};
    float _InitialStartDelay = 1;
    float _InitialExitDelay = 1;
    float _duration = 1;
    float _exitDuration = 1; // not read: the exit runs for _duration
    bool _VisibleOnStart = true;
    EaseActionType _actionType = EaseActionType::EaseNormal;
    EaseType _easeType = EaseType::EaseIn;

    // Entry: start scale now, then after _InitialStartDelay jump to _StartPos in the start
    // colour and move, scale and fade to the end placement and colour.
    void beginAnimationWithCallBack(callBack pCallBack);
    // Exit: end scale now, then after _InitialExitDelay back to the start placement and colour.
    void beginReverseAnimationWithCallBack(callBack pCallBack);

    // Steps the scripts call (public so layouts and tests may reach them by name).
    void beginEntryAnimation();
    void beginAnimationFinished();
    void reverseAnimation();
    void reverseAnimationFinished();
};

// The entry-only and exit-only animations: one motion towards _EndPos with aspect correction
// (the canvas is designed for 4:3). They differ only in the colours they fade between and in
// whether the item's own x is aligned too, which each sets before starting.
class MenuItemOneWayAnim : public MenuItemAnimBase {
public:
    using callBack = std::function<void(engine::GameObject* obj)>;

    callBack onCallBack;
    engine::Vector3 _EndPos{0, 0, 0};
    engine::Vector2 _StartScale{1, 1};
    engine::Vector2 _EndScale{1, 1};
    engine::Color _StartColor{0.5f, 0.5f, 0.5f, 0.5f};
    engine::Color _EndColor{0.5f, 0.5f, 0.5f, 0.5f};
    float _InitialStartDelay = 1;
    float _duration = 1;
    bool _VisibleOnStart = true;
    bool _alignCenterAccordingToScreen = true;
    bool _adjustSizeAccordingToScreen = true;
    EaseActionType _actionType = EaseActionType::EaseNormal;
    EaseType _easeType = EaseType::EaseIn;
    float mfDefaultResolution = 1.3333334f; // design aspect, width / height
    float mfCurrentResolution = 0;          // the screen's aspect when last started
    // The correction now applied to this component's values: mfDefaultResolution /
    // mfCurrentResolution. A later start applies only the change since, so starting twice
    // does not correct twice.
    float mfResMultiplier = 1;

    // The motion, once the delay is over: from _StartColor towards _EndPos, _EndScale and
    // _EndColor, from wherever the item is. (The exit's motion has the entry's name.)
    void beginEntryAnimation();
    void beginAnimationFinished();

protected:
    // The aspect correction (the item's present x too when asked), the start scale and
    // visibility, then the delay script towards beginEntryAnimation.
    void beginOneWay(callBack pCallBack, bool alignPresentPosition);
    // The registered fields in their order, with the fade flag under its own name; a derived
    // type may list fields of its own before (after mAnimObj).
    template <class T>
    static void describeOneWay(engine::Describe<T>& d, const char* fadeName, bool T::*fade);

private:
    // Updates mfCurrentResolution and mfResMultiplier; returns the factor to apply now.
    float computeAspectFactor();
    // Maps x to f × (x − 0.5) + 0.5.
    static float align(float x, float f) { return f * (x - 0.5f) + 0.5f; }
};

class MenuItemEntryAnim : public MenuItemOneWayAnim {
public:
    static void describe(engine::Describe<MenuItemEntryAnim>& d);

    engine::Color _textColor{1, 1, 1, 1}; // becomes the end colour
    bool _FadeIn = true;                  // from transparent black

    void beginAnimationWithCallBack(callBack pCallBack);
};

class MenuItemExitAnim : public MenuItemOneWayAnim {
public:
    static void describe(engine::Describe<MenuItemExitAnim>& d);

    bool _FadeOut = true; // from the unchanged look to transparent black

    void beginAnimationWithCallBack(callBack pCallBack);
};

} // namespace gd
