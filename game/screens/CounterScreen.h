// The resume countdown (CounterScreen on "CounterScreen3", "CounterScreen2", "CounterScreen1",
// "CounterScreenGo"): each step stays _displayTime seconds of game time, then requests the next;
// the last one brings the HUD back and resumes the game. AttemptsManager shows the stored
// "Attempts" count on two labels. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

class CounterScreen : public GUIItemsManager {
public:
    static void describe(engine::Describe<CounterScreen>& d);

    float _displayTime = 1.0f; // seconds of game time this step stays
    bool _mDisable = false;    // set once this step has requested its successor
    float _mStartTime = 0.0f;  // game time at which this step started

    // Init, and the step's start time.
    void start() override;
    // Advances by the step's own object name once _displayTime has passed. Replaces the back-key
    // check: the countdown ignores the back key.
    void update() override;
};

class AttemptsManager : public engine::Component {
public:
    static void describe(engine::Describe<AttemptsManager>& d);

    engine::Ref<engine::Text> secondText; // set in the layout
    engine::Ref<engine::Text> myText;     // the Text on this object, taken at start

    void start() override;
    void update() override;
};

} // namespace gd
