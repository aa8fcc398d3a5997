// The in-game HUD "PauseButton" (MyInGameElements): the score of the game in play, as the score
// manager tells of each change, and the pause button. The pause button is taken out of the HUD's
// items when the HUD is created, so it works from the HUD's first frame, and goes away with the
// HUD. Main thread only.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Signal.h"
#include "engine/ui/Text.h"
#include "framework/gui/GUIItemsManager.h"

namespace gd {

class MyInGameElements : public GUIItemsManager {
public:
    static void describe(engine::Describe<MyInGameElements>& d);

    // The HUD of the current game, published when it is created; empty once it is destroyed.
    static inline engine::ContextRef<MyInGameElements> instance;
    std::shared_ptr<engine::AudioClip> buttonPressClip;
    engine::Ref<engine::Text> _ScoreText;
    // The pause button ("PauseButton" under this HUD), moved onto the canvas at creation.
    engine::Ref<engine::GameObject> newObj;

    // Publishes itself and moves its pause button onto the canvas.
    void awake() override;
    // Init, then the current score, and every change of it from then on.
    void start() override;
    // The moved pause button is not part of the HUD's tree: it is removed here with the HUD.
    void onDestroy() override;

    // Shows the score as a plain decimal integer.
    void UpdateText(int _score);
    // The pause button's click handler (no state condition).
    void pauseBtn();
    // Back key on the settled HUD: pause.
    void OnBackButton() override;
    // While settled, the item "PauseButton": pause.
    void OnSelectedEvent(GUIItem* item) override;
    // Bindable; they do nothing in this game.
    void LoadRevive() {}
    void ChkBtnPosition() {}

private:
    // The pause screen, then the session's pause, then the click.
    void pauseGame();
    void removePauseButton();

    engine::Connection scoreChanged_; // the score manager's, while this HUD lives
};

} // namespace gd
