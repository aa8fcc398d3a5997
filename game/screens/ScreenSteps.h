// Steps the game screens share: the help and sound settings with their pictures and preference
// keys, the click sound, and screen requests. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace gd {

class GUIItemsManager;

// Screen template names the game requests.
namespace ScreenNames {
inline constexpr const char* kHome = "MyMainPage";
inline constexpr const char* kHud = "PauseButton";
inline constexpr const char* kPause = "PauseScreen";
inline constexpr const char* kCounter3 = "CounterScreen3";
inline constexpr const char* kCounter2 = "CounterScreen2";
inline constexpr const char* kCounter1 = "CounterScreen1";
inline constexpr const char* kCounterGo = "CounterScreenGo";
inline constexpr const char* kTutorial1 = "TutorialPage1";
inline constexpr const char* kTutorial2 = "TutorialPage2";
inline constexpr const char* kGameOver = "GameOverScreen2";
inline constexpr const char* kPrivacy = "PrivacyScreen";
inline constexpr const char* kSampleHome = "GUI_HomeScreen";
inline constexpr const char* kSamplePause = "GUI_PauseScreen";
inline constexpr const char* kSampleSettings = "GUI_Settings";
// The game scene, reloaded to go home.
inline constexpr const char* kGameScene = "Gobbledorf";
} // namespace ScreenNames

// Preference keys (integers) the screens read and write.
namespace ScreenPrefs {
// 1: a game starts without the tutorial; 0 (absent): the tutorial comes first.
inline constexpr const char* kHelp = "Help";
// 1: muted, listener volume 0; anything else (0, absent): sound on, volume 1.
inline constexpr const char* kSound = "GobbledorfSounds";
// Set to 1 when the tutorial has been played through; read by nobody.
inline constexpr const char* kTutorialDone = "GobbledorfHelp";
// Shown by AttemptsManager; written by nobody.
inline constexpr const char* kAttempts = "Attempts";
} // namespace ScreenPrefs

using TextureList = std::vector<std::shared_ptr<engine::Texture>>;

namespace ScreenSteps {

// The help button shows pictures[1] while "Help" is 1, else pictures[0]. A missing image or
// picture is skipped.
void showHelp(engine::Image* helpImage, const TextureList& pictures);
// Muted ("GobbledorfSounds" 1): pictures[1] and listener volume 0; anything else counts as
// sound on: pictures[0] and volume 1.
void showSound(engine::Image* soundImage, const TextureList& pictures);
// Flips "Help" between 1 and 0 (anything but 1 counts as 0) and shows the new picture.
void toggleHelp(engine::Image* helpImage, const TextureList& pictures);
// Flips "GobbledorfSounds" between 0 and 1 with picture and volume (anything but 1 counts as 0).
void toggleSound(engine::Image* soundImage, const TextureList& pictures);

// Plays a click: the clip once at the world origin. No clip: nothing.
void playClick(const std::shared_ptr<engine::AudioClip>& clip);
// The click sound of the game manager (GameManager::_ButtonClick), when there is one.
void playGameManagerClick();

// Asks the screen's screen manager for another screen; logs and does nothing when the screen
// was not created by a screen manager.
void requestScreen(GUIItemsManager& from, const std::string& name);
// Reloads the game scene (at the end of the frame): everything not in the preference store
// starts over.
void goHome();

} // namespace ScreenSteps

} // namespace gd
