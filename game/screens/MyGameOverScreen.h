// The game-over screen "GameOverScreen2" (MyGameOverScreen): the final score and the stored
// number of super flicks; its home and play-again buttons appear one second after it starts, so
// a swipe still under way when the last egg cracks cannot press them. Play again (directly or
// through the tutorial), home, the help and sound switches; with online play, where the score
// stands on the server. Main thread only.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "game/screens/GameMenuScreen.h"

namespace gd {

// buttonPressClip (GameMenuScreen) is the click of the play-again step; the others play the
// game manager's click.
class MyGameOverScreen : public InGameMenuScreen {
public:
    static void describe(engine::Describe<MyGameOverScreen>& d);

    engine::Ref<engine::Text> _CurrentScore;
    engine::Ref<engine::GameObject> GoHome;    // the home button, activated by DelayButtons
    engine::Ref<engine::GameObject> PlayAgain; // the play-again button, activated by DelayButtons
    engine::Ref<engine::Text> _OnlineStatus;   // optional: where the score stands on the server

    // Init, the final score, the super-flick count; DelayButtons after 1 s of game time.
    void start() override;
    // The back key (as every screen); with online play, _OnlineStatus follows the score's way to
    // the boards ("sent", "checking", "ranked #N today", "offline: saved for later", "not
    // ranked"), and the first score that goes online asks the player's name once (NamePrompt),
    // once the buttons are up.
    void update() override;

    // While settled: the game manager's click, then by the item's name (first match):
    // "PlayAgain", "StatsButton" (nothing), "HelpButton", "SoundButton".
    void OnSelectedEvent(GUIItem* item) override;
    // Back key on the settled screen: the click, and nothing else.
    void OnBackButton() override;

    // Activates GoHome and PlayAgain.
    void DelayButtons();

    // Direct click handlers (no state condition).
    void restartBtn() override;
    void statsBtn() {} // the leaderboard has no host here
};

} // namespace gd
