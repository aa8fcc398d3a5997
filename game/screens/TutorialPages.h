// The tutorial, two pages shown before play while "Help" is 0. Page 1 (TutorialPage1) leads to
// page 2; page 2 (TutorialPage2) continues by the game state: a new game from the home screen,
// the countdown for a paused game, a restart after a restart request or a game over. Main
// thread only.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

class TutorialPage1 : public GUIItemsManager {
public:
    static void describe(engine::Describe<TutorialPage1>& d);

    // While settled, the item "NextPage": the game manager's click and "TutorialPage2".
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled page: the same.
    void OnBackButton() override;
    // Direct click handler: the same, without a state condition.
    void tut1Btn();

private:
    void nextPage();
};

class TutorialPage2 : public GUIItemsManager {
public:
    static void describe(engine::Describe<TutorialPage2>& d);

    // The background-music source "/SoundManager/BackGroungSound2", found at start (may be none).
    engine::Ref<engine::AudioSource> gamemusic;
    std::shared_ptr<engine::AudioClip> _gamePlayMusic;

    // Init, then the music source.
    void start() override;
    // While settled, the item "StartGame": the game manager's click, then StartGame().
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled page: the same.
    void OnBackButton() override;
    // Direct click handler: the same, without a state condition.
    void startBtn();

    // By the game state: NOT_STARTED starts a game (HUD, game music); PAUSED runs the countdown;
    // RESTART and GAMEOVER restart with the HUD; RUNNING does nothing. Each of the first three
    // stores "GobbledorfHelp" = 1.
    void StartGame();
};

} // namespace gd
