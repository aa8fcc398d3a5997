// GUIEditMode: an authoring aid on a menu item, driven by one-shot command flags: corrects the
// item's scale to its picture's aspect, saves the item's placement into its menu item
// animations as their start or end condition, shows those conditions, and keeps the
// animations' fade flags in line with one fade setting. Runs in the game too. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

enum class eFadeConditions : std::int32_t { NoFade = 0, FadeInOnly = 1, FadeOutOnly = 2, FadeInAndOut = 3 };

class GUIEditMode : public engine::Component {
public:
    static void describe(engine::Describe<GUIEditMode>& d);

    // Commands: set one (or several) to true; one runs per frame, in this order of priority:
    // _CorrectHeight, _CorrectWidth, _SaveStartCondition, _SaveEndCondition,
    // _ShowStartConditions, _ShowEndConditions. Each is cleared when it runs.
    bool _CorrectWidth = false;
    bool _CorrectHeight = false;
    bool _SaveStartCondition = false;
    bool _SaveEndCondition = false;
    bool _ShowStartConditions = false;
    bool _ShowEndConditions = false;
    eFadeConditions _fadeCondition = eFadeConditions::NoFade;
    eFadeConditions _CurFadeCondition = eFadeConditions::NoFade; // the condition last applied
    bool _fadeInOnEntry = false;
    bool _fadeOutOnExit = false;

    // Reads the animations' fade flags into _fadeCondition.
    void start() override;
    // One command, then the fade flags when _fadeCondition changed.
    void update() override;

private:
    void correctHeight();
    void correctWidth();
    void saveStart();
    void saveEnd();
    void showStart();
    void showEnd();
    void applyFadeFlags();
};

} // namespace gd
