// Switching the super flick on and off, its timer bar and the attempt icon button.
#include "game/powerups/SuperFlickManager.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "game/flick/FlickController.h"
#include "game/powerups/FlickOnPowerUp.h"
#include "game/session/ScoreManager.h"
#include "game/session/StatusOfGame.h"

namespace gd {

namespace {
// Runs a super flick from start to finish. A press on the icon takes one attempt and calls
// EnablePowerUp, which swaps the two flick inputs and restarts the bar; the bar counts running
// time and then calls DisablePowerUp, which swaps the inputs back and shows the icons again if
// attempts remain. The stock is kept in the preferences, while isActive and the elapsed time live
// in the components.
constexpr const char* kStockKey = "SuperFlick";
const engine::Vector3 kBarInView{6.44f, 1.35f, 12.0f};
const engine::Vector3 kBarParked{0.0f, 0.0f, -100.0f};
} // namespace

// ---------------------------------------------------------------- SuperFlickManager

void SuperFlickManager::describe(engine::Describe<SuperFlickManager>& d) {
    d.field("_scoreManager", &SuperFlickManager::_scoreManager)
        .field("_powerUpFlick", &SuperFlickManager::_powerUpFlick)
        .field("_normalFlick", &SuperFlickManager::_normalFlick)
        .field("_circularBar", &SuperFlickManager::_circularBar)
        .field("_attemptsIcons", &SuperFlickManager::_attemptsIcons)
        .field("_progressBar", &SuperFlickManager::_progressBar)
        .field("_trailManager", &SuperFlickManager::_trailManager)
        .field("_startClip", &SuperFlickManager::_startClip)
        .method("EnablePowerUp", &SuperFlickManager::EnablePowerUp)
        .method("DisablePowerUp", &SuperFlickManager::DisablePowerUp)
        .method("AddAttemptsToUse", &SuperFlickManager::AddAttemptsToUse)
        .method("EnableIcons", &SuperFlickManager::EnableIcons)
        .method("DisableIcons", &SuperFlickManager::DisableIcons);
}

std::int32_t SuperFlickManager::stock() { return engine::Preferences::getInt(kStockKey, 0); }

void SuperFlickManager::setStock(std::int32_t attempts) { engine::Preferences::setInt(kStockKey, attempts); }

void SuperFlickManager::start() {
    sessionAttempt = 0;
    if (stock() <= 0) DisableIcons();
}

void SuperFlickManager::EnableIcons() {
    const std::int32_t attempts = stock();
    if (attempts <= 0 || (_powerUpFlick && _powerUpFlick->enabled())) return;
    for (auto& icon : _attemptsIcons)
        if (icon) icon->setActive(true);
    if (_attemptsIcons.size() > 1 && _attemptsIcons[1])
        if (auto* text = _attemptsIcons[1]->getComponentInChildren<engine::Text>())
            text->text = std::to_string(attempts);
}

void SuperFlickManager::DisableIcons() {
    for (auto& icon : _attemptsIcons)
        if (icon) icon->setActive(false);
}

// A call during a super flick returns before the bar is touched, so it neither restarts nor
// extends the time. The icons are left to the callers, which hide them after this call.
void SuperFlickManager::EnablePowerUp() {
    if (isActive) return;
    isActive = true;
    engine::Log::debug("number of session attempts" + std::to_string(sessionAttempt));
    sessionAttempt += 1;
    if (_progressBar) _progressBar->setPosition(kBarInView);
    if (_circularBar) _circularBar->Init();
    if (_powerUpFlick) _powerUpFlick->setEnabled(true);
    if (_normalFlick) _normalFlick->setEnabled(false);
    if (_trailManager) _trailManager->SetPowerUpTrail();
    if (_startClip) engine::AudioSource::playClipAtPoint(_startClip, engine::Vector3::zero());
}

void SuperFlickManager::DisablePowerUp() {
    isActive = false;
    if (_powerUpFlick) _powerUpFlick->setEnabled(false);
    if (_normalFlick) _normalFlick->setEnabled(true);
    if (_circularBar) _circularBar->display = false;
    if (_progressBar) _progressBar->setPosition(kBarParked);
    if (_trailManager) _trailManager->SetDefaultTrail();
    // Comes after the input switch because EnableIcons returns early while _powerUpFlick is
    // enabled; called sooner, the icons would stay hidden after the super flick.
    EnableIcons();
}

// During a super flick the new attempt is stored but EnableIcons does nothing; the icons show the
// new number once DisablePowerUp refreshes them.
void SuperFlickManager::AddAttemptsToUse() {
    setStock(stock() + 1);
    EnableIcons();
}

// ---------------------------------------------------------------- CircularProgressBar

void CircularProgressBar::describe(engine::Describe<CircularProgressBar>& d) {
    d.field("_fTotalDuration", &CircularProgressBar::_fTotalDuration)
        .field("lifeBar", &CircularProgressBar::lifeBar)
        .field("display", &CircularProgressBar::display)
        .field("_superFlickManager", &CircularProgressBar::_superFlickManager)
        .method("Init", &CircularProgressBar::Init);
}

void CircularProgressBar::start() { myTransform = &transform(); }

float CircularProgressBar::cutoff() const {
    // A zero duration would divide by zero below; it counts as time already up.
    if (_fTotalDuration == 0.0f) return 0.0f;
    // Falls linearly: with 10 s in total, 2.5 s elapsed gives (2.5 - 10) / (0 - 10) = 0.75. The
    // clamp catches the last step, where 10.01 s would give -0.001.
    return std::clamp((mfCurrentDuration - _fTotalDuration) / (0.0f - _fTotalDuration), 0.0f, 1.0f);
}

void CircularProgressBar::setCutoff(float value) {
    if (lifeBar) lifeBar->material().setFloat("_Cutoff", value);
}

void CircularProgressBar::update() {
    if (!display || !StatusOfGame::instance || StatusOfGame::instance->currentState() != RUNNING) return;
    if (mfCurrentDuration < _fTotalDuration && !engine::approximately(mfCurrentDuration, _fTotalDuration)) {
        mfCurrentDuration += engine::Time::deltaTime();
        setCutoff(cutoff());
    }
    // Tested again after the step, so the super flick ends in the same frame that reaches the
    // total. A total of 0 skips the step and ends on the first RUNNING frame.
    if (mfCurrentDuration >= _fTotalDuration || engine::approximately(mfCurrentDuration, _fTotalDuration)) {
        // The bar stops with the super flick; the next activation starts it again.
        display = false;
        if (_superFlickManager) _superFlickManager->DisablePowerUp();
    }
}

// Discards whatever was left of the previous count. The ring is set to full here because update
// writes it only while RUNNING.
void CircularProgressBar::Init() {
    display = true;
    mfCurrentDuration = 0.0f;
    setEnabled(true);
    setCutoff(1.0f);
}

// ---------------------------------------------------------------- PowerUpIconImanager

void PowerUpIconImanager::describe(engine::Describe<PowerUpIconImanager>& d) {
    d.field("_superFlickManager", &PowerUpIconImanager::_superFlickManager)
        .method("powerButton", &PowerUpIconImanager::powerButton);
}

void PowerUpIconImanager::powerButton() {
    SuperFlickManager* manager = _superFlickManager.get();
    if (!manager) {
        engine::Log::debug("PowerUpIconImanager: no SuperFlickManager");
        return;
    }
    // Checked before the stock is touched: EnablePowerUp returns silently while a super flick is
    // in force, and the attempt would be spent for nothing.
    if (SuperFlickManager::stock() <= 0 || manager->isActive) {
        engine::Log::debug("PowerUpIconImanager: no attempt to use now");
        return;
    }
    // With 3 attempts the stock becomes 2, and that is the number the icons show when
    // DisablePowerUp brings them back, unless more were added meanwhile.
    SuperFlickManager::setStock(SuperFlickManager::stock() - 1);
    manager->EnablePowerUp();
    manager->DisableIcons();
}

} // namespace gd
