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
#include "game/screens/GameMenuScreen.h"

namespace gd {

class MyHomeScreenManager : public GameMenuScreen {
public:
    static void describe(engine::Describe<MyHomeScreenManager>& d);

    // The background-music source "/SoundManager/BackGroungSound2", found at start (may be none).
    engine::Ref<engine::AudioSource> gamemusic;
    engine::Ref<engine::Image> _GameCenter;             // the leaderboard button's image
    std::shared_ptr<engine::AudioClip> onGameStartClip; // music of a game started from here

    // The leaderboard look on Android, Init, the music source.
    void start() override;

    // While settled: click, a log line, then by the item's name (first match):
    // "MenuItem2", "MenuItem1" (sample screens), "PlayButton", "StatsButton" (nothing),
    // "HelpButton", "SoundButton", "PrivacyButton" (the privacy screen).
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled screen: asks the host whether to quit (ApplicationQuit; on the
    // desktop a question card, on Android the host's exit pop-up).
    void OnBackButton() override;
    void OnEntryAnimationComplete() override {}
    // The base's mark, then a log line.
    void OnExitAnimationComplete() override;

    // Direct click handlers: no state condition and no click.
    void playBtn();
    void statBtn() {} // the leaderboard has no host here
    void helpBtn();
    void soundBtn();

private:
    // "Help" not 0: start the game with the HUD and the game music; 0: the tutorial first.
    void playStep();
};

// Shows the stored best score on its object's Text when the object is created.
class MyHighScore : public engine::Component {
public:
    static void describe(engine::Describe<MyHighScore>& d);

    bool _getHighScore = false;

    void awake() override;
};

} // namespace gd
