// The privacy screen: policy link, sound switch, home.
#include "game/screens/OptOutManager.h"

#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "framework/gui/GUIItem.h"
#include "game/screens/ExternalBrowser.h"

namespace gd {

// Runs the privacy screen: start brings the picture and volume in line with the stored sound
// setting, update polls the back key, and OnSelectedEvent acts on the pressed item's name. Home is
// requested from the screen manager, while the policy page opens through a delayed call.
void OptOutManager::describe(engine::Describe<OptOutManager>& d) {
    d.inherit<GUIItemsManager>()
        .field("buttonPressClip", &OptOutManager::buttonPressClip)
        .field("_SoundImage", &OptOutManager::_SoundImage)
        .field("_SoundImageArr", &OptOutManager::_SoundImageArr)
        .method("OpenPrivacyPolicy", &OptOutManager::OpenPrivacyPolicy);
}

void OptOutManager::start() {
    Init();
    ScreenSteps::showSound(_SoundImage.get(), _SoundImageArr);
}

void OptOutManager::update() {
    if (!engine::Input::backKeyDown()) return;
    ScreenSteps::requestScreen(*this, ScreenNames::kHome);
    ScreenSteps::playClick(buttonPressClip);
}

void OptOutManager::OnSelectedEvent(GUIItem* item) {
    // Only a null item is refused here; a name not listed below does nothing and makes no click.
    if (!item) return;
    const std::string& name = item->gameObject().name();
    if (name == "OptOutOn" || name == "OptOutOff") {
        ScreenSteps::playClick(buttonPressClip);
    } else if (name == "MenuButton") {
        ScreenSteps::requestScreen(*this, ScreenNames::kHome);
        ScreenSteps::playClick(buttonPressClip);
    } else if (name == "PrivacyPolicy") {
        ScreenSteps::playClick(buttonPressClip);
        // The wait lets the click start before the browser opens. The string is the name bound in
        // describe.
        invoke("OpenPrivacyPolicy", 0.1f);
    } else if (name == "SoundButton") {
        ScreenSteps::toggleSound(_SoundImage.get(), _SoundImageArr);
    }
}

// The setting is read at each opening, not kept.
void OptOutManager::OpenPrivacyPolicy() { ExternalBrowser::open(engine::Settings::getString(kPolicySetting)); }

} // namespace gd
