// The revive screen and when it is offered.
#include "game/powerups/ReviveScript.h"

#include <algorithm>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "framework/gui/ScreenManager.h"
#include "game/birds/AIGenerationManager.h"
#include "game/powerups/SuperFlickManager.h"
#include "game/screens/MyInGameElements.h"
#include "game/screens/ScreenSteps.h"
#include "game/session/StatusOfGame.h"

namespace gd {

namespace {
// Watches the eggs left each frame and, when few remain and no attempt is in stock, swaps the HUD
// for the revive screen and pauses the game. ReviveOffer and ReviveScript hold no reference to
// each other: one opens the screen and pauses, the other undoes both through the screen manager
// and StatusOfGame. A watched video also adds to the stored stock on the way out.
constexpr const char* kReviveScreen = "Revive";
} // namespace

// ---------------------------------------------------------------- ReviveScript

void ReviveScript::describe(engine::Describe<ReviveScript>& d) {
    d.inherit<GUIItemsManager>()
        .field("_superFlickManager", &ReviveScript::_superFlickManager)
        .method("OnBackButton", &ReviveScript::OnBackButton)
        .method("VideoAddsChips", &ReviveScript::VideoAddsChips);
}

void ReviveScript::start() {
    Init();
    if (engine::Transform* label = transform().find("TextTelknsLeft"))
        if (auto* text = label->gameObject().getComponentInChildren<engine::Text>())
            text->text = std::to_string(SuperFlickManager::stock());
    if (engine::GameObject* holder = engine::GameObject::find("PowerUpsManager/SuperFlick"))
        _superFlickManager = engine::Ref<SuperFlickManager>(holder->getComponent<SuperFlickManager>());
}

// Both exits end here. The resume does not depend on the screen manager, so a missing one costs
// the HUD but does not leave the game paused.
void ReviveScript::backToGame() {
    if (ScreenManager* screens = _screenManager.get())
        screens->LoadScreen(ScreenNames::kHud);
    else
        engine::Log::warning("Revive: no screen manager; the HUD is not shown");
    if (StatusOfGame* status = StatusOfGame::instance.get()) status->OnGameResume();
}

void ReviveScript::OnBackButton() { backToGame(); }

// EnablePowerUp takes nothing from the stock, so from a stock of 0 the player gets a running super
// flick and still has 1 attempt for later. The icons are hidden here because EnablePowerUp leaves
// them alone.
void ReviveScript::VideoAddsChips() {
    SuperFlickManager::setStock(SuperFlickManager::stock() + 1);
    if (SuperFlickManager* manager = _superFlickManager.get()) {
        manager->EnablePowerUp();
        manager->DisableIcons();
    }
    backToGame();
}

// ---------------------------------------------------------------- ReviveOffer

void ReviveOffer::describe(engine::Describe<ReviveOffer>& d) {
    d.field("_superFlickManager", &ReviveOffer::_superFlickManager)
        .field("_eggsLeftToOffer", &ReviveOffer::_eggsLeftToOffer);
}

void ReviveOffer::update() {
    StatusOfGame* status = StatusOfGame::instance.get();
    AIGenerationManager* launcher = status ? status->_aiGenerationManager.get() : nullptr;
    if (!launcher) return;
    const auto eggsLeft = static_cast<std::int32_t>(launcher->_targetList.size());
    // With the default limit of 1, two or more eggs rearm the offer, exactly one can trigger it,
    // and zero never does.
    if (eggsLeft > _eggsLeftToOffer) {
        mbOfferedThisGame = false; // a new game: every egg is back
        return;
    }
    if (mbOfferedThisGame || eggsLeft < 1 || status->currentState() != RUNNING) return;
    if (SuperFlickManager::stock() > 0) return;
    if (SuperFlickManager* manager = _superFlickManager.get(); manager && manager->isActive) return;
    MyInGameElements* hud = MyInGameElements::instance.get();
    ScreenManager* screens = hud && !hud->gameObject().destroyPending() ? hud->_screenManager.get() : nullptr;
    if (!screens) return; // only from the HUD, never over another screen
    // Set before the lookup below, so a missing screen is warned about once per game instead of on
    // every frame. The returns above leave it unset, so the offer can still come on a later frame.
    mbOfferedThisGame = true;
    const bool known = std::any_of(screens->_GUIItmManagerArr.begin(), screens->_GUIItmManagerArr.end(),
                                   [](const engine::Template& t) { return t && t.name() == kReviveScreen; });
    if (!known) {
        engine::Log::warning("ReviveOffer: the screen manager has no screen 'Revive'; not offered");
        return;
    }
    engine::Log::debug("Revive offered");
    screens->LoadScreen(kReviveScreen);
    status->OnGamePause();
}

} // namespace gd
