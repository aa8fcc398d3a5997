// The privacy screen "PrivacyScreen" (OptOutManager), reached from the home screen's privacy
// button: the privacy-policy page (setting "privacyPolicyUrl", opened in the browser), the sound
// switch, and the way back home. It takes presses and the back key in every state. Main thread
// only.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "framework/gui/GUIItemsManager.h"
#include "game/screens/ScreenSteps.h"

namespace gd {

class OptOutManager : public GUIItemsManager {
public:
    static void describe(engine::Describe<OptOutManager>& d);

    // The setting that holds the privacy-policy address.
    static constexpr const char* kPolicySetting = "privacyPolicyUrl";

    std::shared_ptr<engine::AudioClip> buttonPressClip;
    engine::Ref<engine::Image> _SoundImage;
    TextureList _SoundImageArr;

    // Init, then shows the stored sound setting.
    void start() override;
    // The back key (in any state of the screen): home, with a click. Replaces the base check.
    void update() override;
    // By the item's name: "OptOutOn"/"OptOutOff" (click), "MenuButton" (home), "PrivacyPolicy"
    // (click, then the page 0.1 s later), "SoundButton" (toggle sound).
    void OnSelectedEvent(GUIItem* item) override;

    // Opens the privacy-policy page from the setting (only an http or https address).
    void OpenPrivacyPolicy();
};

} // namespace gd
