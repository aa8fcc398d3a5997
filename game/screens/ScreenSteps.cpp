// The help and sound settings, clicks and screen requests shared by the game screens.
#include "game/screens/ScreenSteps.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/ScreenManager.h"
#include "game/session/GameManager.h"

namespace gd::ScreenSteps {

namespace {

// Keeps the help and sound buttons in step with two stored integers, and holds the click and
// screen-change calls that screens share. The show functions read the stored value and apply it,
// while the toggle functions apply the opposite value and store it. Nothing is cached here, so
// each call reads the preference store afresh. A missing image, index or picture leaves the button
// as it was, without stopping the rest of the step.
void showPicture(engine::Image* image, const TextureList& pictures, std::size_t index) {
    if (!image || index >= pictures.size() || !pictures[index]) return;
    image->texture = pictures[index];
}

} // namespace

void showHelp(engine::Image* helpImage, const TextureList& pictures) {
    // An absent key reads as 0, and any value but 1 selects the first picture, so a stored 7 shows
    // pictures[0].
    showPicture(helpImage, pictures, engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 1 ? 1 : 0);
}

void showSound(engine::Image* soundImage, const TextureList& pictures) {
    // Anything but 1 counts as on, so a stray stored value cannot freeze the button.
    if (engine::Preferences::getInt(ScreenPrefs::kSound, 0) == 1) {
        showPicture(soundImage, pictures, 1);
        // Set on showing as well as on toggling, so a stored mute takes effect without a press.
        engine::AudioListener::setVolume(0.0f);
    } else {
        showPicture(soundImage, pictures, 0);
        engine::AudioListener::setVolume(1.0f);
    }
}

void toggleHelp(engine::Image* helpImage, const TextureList& pictures) {
    // Tests for 1 as showHelp() does, so the press always leaves the state that was on display.
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) == 1) {
        engine::Preferences::setInt(ScreenPrefs::kHelp, 0);
        showPicture(helpImage, pictures, 0);
    } else {
        engine::Preferences::setInt(ScreenPrefs::kHelp, 1);
        showPicture(helpImage, pictures, 1);
    }
}

void toggleSound(engine::Image* soundImage, const TextureList& pictures) {
    // 1 means muted, so this branch turns the sound back on. Volume and preference change even
    // when the picture is skipped.
    if (engine::Preferences::getInt(ScreenPrefs::kSound, 0) == 1) {
        showPicture(soundImage, pictures, 0);
        engine::AudioListener::setVolume(1.0f);
        engine::Preferences::setInt(ScreenPrefs::kSound, 0);
    } else {
        showPicture(soundImage, pictures, 1);
        engine::AudioListener::setVolume(0.0f);
        engine::Preferences::setInt(ScreenPrefs::kSound, 1);
    }
}

void playClick(const std::shared_ptr<engine::AudioClip>& clip) {
    if (clip) engine::AudioSource::playClipAtPoint(clip, {0, 0, 0});
}

void playGameManagerClick() {
    if (GameManager* manager = GameManager::instance.get()) playClick(manager->_ButtonClick);
}

void requestScreen(GUIItemsManager& from, const std::string& name) {
    // Without a manager the request is dropped and the current screen stays; the warning names
    // both screens.
    if (ScreenManager* screens = from._screenManager.get()) {
        screens->LoadScreen(name);
        return;
    }
    engine::Log::warning("screen '" + from.gameObject().name() + "' has no screen manager; '" + name +
                         "' is not shown");
}

void goHome() { engine::SceneManager::loadScene(ScreenNames::kGameScene); }

} // namespace gd::ScreenSteps
