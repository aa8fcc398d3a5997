// The countdown steps 3, 2, 1, Go and the attempts label.
#include "game/screens/CounterScreen.h"

#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "game/screens/ScreenSteps.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Runs a chain of timed screens that leads from a pause back into play, and keeps two labels equal
// to a stored number. The countdown steps share one class, and each learns which step it is from
// its object's name: start records the time, update waits, then requests the following screen
// once. AttemptsManager works apart from them and reads the preference anew on each update.
void CounterScreen::describe(engine::Describe<CounterScreen>& d) {
    d.inherit<GUIItemsManager>()
        .field("_displayTime", &CounterScreen::_displayTime)
        .field("_mDisable", &CounterScreen::_mDisable)
        .field("_mStartTime", &CounterScreen::_mStartTime);
}

void CounterScreen::start() {
    Init();
    _mStartTime = engine::Time::time();
}

void CounterScreen::update() {
    // With _mStartTime 12.0 and _displayTime 1.0, an update at 12.9 returns here and the first at
    // 13.0 or later goes on. _mDisable keeps later updates from requesting the successor again.
    if (engine::Time::time() - _mStartTime < _displayTime || _mDisable) return;
    const std::string& name = gameObject().name();
    // The whole name is compared, "(Clone)" included, so an object under another name matches no
    // branch and does not advance.
    if (name == "CounterScreen3(Clone)") {
        _mDisable = true;
        ScreenSteps::requestScreen(*this, ScreenNames::kCounter2);
        engine::Log::debug("Load");
    } else if (name == "CounterScreen2(Clone)") {
        _mDisable = true;
        ScreenSteps::requestScreen(*this, ScreenNames::kCounter1);
    } else if (name == "CounterScreen1(Clone)") {
        _mDisable = true;
        ScreenSteps::requestScreen(*this, ScreenNames::kCounterGo);
    } else if (name == "CounterScreenGo(Clone)") {
        _mDisable = true;
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        engine::Log::debug("Resume Game");
        // The session is resumed only in this last step, after the HUD has been requested.
        if (StatusOfGame* status = StatusOfGame::instance.get()) status->OnGameResume();
    }
}

void AttemptsManager::describe(engine::Describe<AttemptsManager>& d) {
    d.field("secondText", &AttemptsManager::secondText);
}

// myText stays empty when this object has no Text, and update then skips it.
void AttemptsManager::start() { myText = gameObject().getComponent<engine::Text>(); }

void AttemptsManager::update() {
    const std::string shown = std::to_string(engine::Preferences::getInt(ScreenPrefs::kAttempts, 0));
    if (engine::Text* t = secondText.get()) t->text = shown;
    if (engine::Text* t = myText.get()) t->text = shown;
}

} // namespace gd
