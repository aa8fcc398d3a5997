// ScreenManager: shows one screen at a time. It holds the screen templates, instantiates one by
// its template name under the scene object "Canvas" (the instance is named "<template>(Clone)")
// and replaces it when another is requested; closing it runs the current screen's exit
// animations and then removes the screen and the manager. Main thread only.
//
// Layout (a scene object of its own, e.g. "Canvas/ScreenManager" or a root "ScreenManager"):
//   { "type": "ScreenManager", "_GUIItmManagerArr": ["MyMainPage", "PauseButton", ...] }
// The first entry is the screen shown at start; entries may be null. See GUIItemsManager.h for
// how a screen template is laid out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"

namespace gd {

class GUIItemsManager;

class ScreenManager : public engine::Component {
public:
    using actionComplete = std::function<void()>;

    static void describe(engine::Describe<ScreenManager>& d);

    // The screen templates; empty entries are skipped.
    std::vector<engine::Template> _GUIItmManagerArr;
    // The item manager of the current screen instance, or none. The screen manager owns that
    // instance: it creates and destroys it.
    engine::Ref<GUIItemsManager> mcurGUIItemsManager;
    // The name of the screen last requested.
    std::string mStrNextScreenToLoad;
    // Set while the screen manager is being closed.
    bool mbShouldRemove = false;
    // Raised when a closing screen manager has finished its last screen's exit (also when it is
    // closed with no screen shown). Empty unless a caller registers one.
    actionComplete onScreenExitComplete;

    // Shows the screen whose template is named strName (exact, case-sensitive), replacing the
    // current one without exit animations. The old instance is destroyed at the end of the
    // frame; the new one is created now, its awake() runs now and its start() before its first
    // frame. An unknown or empty name changes nothing but mStrNextScreenToLoad (logged).
    void LoadScreen(const std::string& strName);
    // Runs the current screen's exit animations, then removes the screen and this screen
    // manager's object.
    void closeScreenManager();
    // The current screen's settled notification; nothing to do.
    void onEnterCompleteCallBack() {}
    // The current screen's exit notification: removes it, then shows the requested screen (or,
    // when closing, removes the screen manager).
    void onExitCompleteCallBack();

    // Shows the first template and asks for 60 frames per second.
    void start() override;
};

} // namespace gd
