// The home screen: play (with or without the tutorial), help and sound, privacy; the best score.
#include "game/screens/MyHomeScreenManager.h"

#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Text.h"
#include "framework/gui/GUIItem.h"
#include "framework/host/ExternalInterfaceHandler.h"
#include "framework/online/RankedPlay.h"
#include "framework/strings/Strings.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// Starts a game from the home screen and carries its settings, daily challenge and background
// music. Items, keys and direct handlers meet in the same few steps, chiefly playStep, which first
// offers the start to online play and otherwise goes to the HUD or the tutorial by the stored help
// value. start must have found the music source before playStep can change its clip. A failed
// daily start sets a note and its remaining time, which update counts down. MyHighScore is
// independent and fills its label once.
void MyHomeScreenManager::describe(engine::Describe<MyHomeScreenManager>& d) {
    d.inherit<GameMenuScreen>()
        .field("_GameCenter", &MyHomeScreenManager::_GameCenter)
        .field("onGameStartClip", &MyHomeScreenManager::onGameStartClip)
        .field("_DailyNote", &MyHomeScreenManager::_DailyNote)
        .field("_dailyNoteSeconds", &MyHomeScreenManager::_dailyNoteSeconds)
        .method("playBtn", &MyHomeScreenManager::playBtn)
        .method("dailyBtn", &MyHomeScreenManager::dailyStep)
        .method("statBtn", &MyHomeScreenManager::statBtn)
        .method("helpBtn", &MyHomeScreenManager::helpBtn)
        .method("soundBtn", &MyHomeScreenManager::soundBtn);
}

void MyHomeScreenManager::start() {
    ScoreManager* score = ScoreManager::instance.get();
    // The image takes the normal texture, and the Button on the same object takes the pressed one.
    // Each texture is optional by itself, so a missing one leaves that part of the layout's look
    // alone.
    if (score && score->_IsAndroid && _GameCenter) {
        if (score->_NormalAndroidGameCenterTexture) _GameCenter->texture = score->_NormalAndroidGameCenterTexture;
        if (auto* button = _GameCenter->gameObject().getComponent<engine::Button>();
            button && score->_PressedAndroidGameCenterTexture)
            button->pressedTexture = score->_PressedAndroidGameCenterTexture;
    }
    Init();
    engine::GameObject* music = engine::GameObject::find("/SoundManager/BackGroungSound2");
    // A missing object and an object without an AudioSource both leave gamemusic empty; playStep
    // then starts the game without touching the music.
    gamemusic = music ? music->getComponent<engine::AudioSource>() : nullptr;
    if (!gamemusic) engine::Log::debug("home screen: no background music source at /SoundManager/BackGroungSound2");
    // Both objects must be found, otherwise the screen keeps its present parent.
    if (engine::GameObject* self = engine::GameObject::find("MyMainPage(Clone)"))
        if (engine::GameObject* canvas = engine::GameObject::find("Canvas"))
            self->transform().setParent(&canvas->transform(), false);
}

void MyHomeScreenManager::update() {
    // The base runs before the guards below, so its work goes on even when the screen is not
    // settled or a card is open.
    GUIItemsManager::update();
    // Return or Space plays, as the Play button does (not under a card).
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || mbItemManagerInteractionDisabled || engine::Overlay::anyOpen())
        return;
    if (engine::Input::getKeyDown(engine::KeyCode::Return) || engine::Input::getKeyDown(engine::KeyCode::Space)) {
        // playStep itself makes no sound, so a key press has to play the click here, as
        // OnSelectedEvent does for the button.
        ScreenSteps::playClick(buttonPressClip);
        playStep();
    }
    // The subtraction is part of the test, so the note is cleared just once: with 0.01 left and a
    // frame of 0.016 the rest becomes -0.006, the text is emptied, and the first comparison then
    // stops later updates. The early return above also holds this countdown, so time spent under a
    // card does not use up the note.
    if (dailyNoteLeft_ > 0 && (dailyNoteLeft_ -= engine::Time::deltaTime()) <= 0 && _DailyNote) _DailyNote->text = "";
}

void MyHomeScreenManager::dailyStep() {
    // True means online play has taken over the start; the note is for the other result only.
    if (RankedPlay::startInstead(RunKind::Daily)) return;
    engine::Log::debug("daily challenge: no run of it from the server");
    if (_DailyNote) _DailyNote->text = Strings::text("home.daily_needs_server");
    // A further press while the note is up gives it the full time again, 3 seconds by default.
    dailyNoteLeft_ = _dailyNoteSeconds;
}

void MyHomeScreenManager::playStep() {
    // With online play the program starts the game itself, on a fresh scene.
    if (RankedPlay::startInstead(RunKind::Normal)) return;
    // Any value but 0 goes straight into play; a setting that was never stored reads as 0 and
    // leads through the tutorial.
    if (engine::Preferences::getInt(ScreenPrefs::kHelp, 0) != 0) {
        if (StatusOfGame* status = StatusOfGame::instance.get()) status->InitializeGame();
        ScreenSteps::requestScreen(*this, ScreenNames::kHud);
        // Both the source and the clip are needed; with either missing, the current music is left
        // alone.
        if (engine::AudioSource* music = gamemusic.get(); music && onGameStartClip) {
            music->setClip(onGameStartClip);
            music->play();
        }
    } else {
        ScreenSteps::requestScreen(*this, ScreenNames::kTutorial1);
    }
}

void MyHomeScreenManager::OnSelectedEvent(GUIItem* item) {
    if (meState != eGUI_ITEMS_MANAGER_STATE::Settled || !item) return;
    // The click plays before the name is looked at, so an item that matches no branch still
    // clicks.
    ScreenSteps::playClick(buttonPressClip);
    const std::string& name = item->gameObject().name();
    engine::Log::debug("----- In Derived class event handle : " + name);
    if (name == "MenuItem2")
        ScreenSteps::requestScreen(*this, ScreenNames::kSamplePause);
    else if (name == "MenuItem1")
        ScreenSteps::requestScreen(*this, ScreenNames::kSampleHome);
    else if (name == "PlayButton")
        playStep();
    else if (name == "DailyButton")
        dailyStep();
    else if (name == "StatsButton")
        return;
    else if (name == "HelpButton")
        toggleHelp();
    else if (name == "SoundButton")
        toggleSound();
    else if (name == "PrivacyButton")
        ScreenSteps::requestScreen(*this, ScreenNames::kPrivacy);
}

void MyHomeScreenManager::OnBackButton() {
    ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::ApplicationQuit, "");
}

void MyHomeScreenManager::OnExitAnimationComplete() {
    // This call has to stay: the override hides the base version, which changes the stored help
    // value from 0 to 1.
    GameMenuScreen::OnExitAnimationComplete();
    engine::Log::debug("On Exit finished");
}

void MyHomeScreenManager::playBtn() {
    // The logged number is the help value that decides the offline route of playStep.
    engine::Log::debug("play button working " + std::to_string(engine::Preferences::getInt(ScreenPrefs::kHelp, 0)));
    playStep();
}

void MyHomeScreenManager::helpBtn() {
    // Logged before the toggle, so the number is the setting as it was before this press.
    engine::Log::debug("Help Button working" + std::to_string(engine::Preferences::getInt(ScreenPrefs::kHelp, 0)));
    toggleHelp();
}

void MyHomeScreenManager::soundBtn() {
    engine::Log::debug("Sound button working");
    toggleSound();
}

void MyHighScore::describe(engine::Describe<MyHighScore>& d) { d.field("_getHighScore", &MyHighScore::_getHighScore); }

void MyHighScore::awake() {
    // With the flag off, which is its default, the label keeps the text from its layout.
    if (!_getHighScore) return;
    // Read once at creation, with 0 when no best score is stored; a better score stored later does
    // not change this label.
    if (auto* text = gameObject().getComponent<engine::Text>())
        text->text = std::to_string(engine::Preferences::getInt(ScoreManager::kBestScoreKey, 0));
}

} // namespace gd
