// The home screen "MyMainPage" (MyHomeScreenManager): starts a game, directly or through the
// tutorial, holds the help and sound switches, and leads to the privacy screen; MyHighScore
// shows the best score on a label. Main thread only.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/GameMenuScreen.h"

namespace gd {

class MyHomeScreenManager : public GameMenuScreen {
public:
    static void describe(engine::Describe<MyHomeScreenManager>& d);

    // The background-music source "/SoundManager/BackGroungSound2", found at start (may be none).
    engine::Ref<engine::AudioSource> gamemusic;
    engine::Ref<engine::Image> _GameCenter;             // the leaderboard button's image
    std::shared_ptr<engine::AudioClip> onGameStartClip; // music of a game started from here
    engine::Ref<engine::Text> _DailyNote;               // says why the daily challenge cannot start
    float _dailyNoteSeconds = 3.0f;                     // how long it says so

    // The leaderboard look on Android, Init, the music source.
    void start() override;

    // While settled: click, a log line, then by the item's name (first match):
    // "MenuItem2", "MenuItem1" (sample screens), "PlayButton", "DailyButton" (today's challenge),
    // "StatsButton" (nothing), "HelpButton", "SoundButton", "PrivacyButton" (the privacy screen).
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled screen: asks the host whether to quit (ApplicationQuit; on the
    // desktop a question card, on Android the host's exit pop-up).
    void OnBackButton() override;
    void OnEntryAnimationComplete() override {}
    // The back key (as every screen), and Return or Space on the settled screen: play.
    void update() override;
    // The base's mark, then a log line.
    void OnExitAnimationComplete() override;

    // Direct click handlers: no state condition and no click.
    void playBtn();
    // Today's challenge (online play starts it on the server's run); without that run _DailyNote
    // says that the challenge needs the server, for _dailyNoteSeconds.
    void dailyStep();
    void statBtn() {} // the leaderboard has no host here
    void helpBtn();
    void soundBtn();

private:
    // With online play the program starts the game (RankedPlay). Otherwise "Help" not 0: start the
    // game with the HUD and the game music; 0: the tutorial first.
    void playStep();
    float dailyNoteLeft_ = 0;
};

// Shows the stored best score on its object's Text when the object is created.
class MyHighScore : public engine::Component {
public:
    static void describe(engine::Describe<MyHighScore>& d);

    bool _getHighScore = false;

    void awake() override;
};

} // namespace gd
