// LaunchScreen: waits a moment on the launch scene, then loads the game scene.
#include "game/session/LaunchScreen.h"

#include "engine/core/Engine.h"

namespace gd {

void LaunchScreen::describe(engine::Describe<LaunchScreen>& d) {
    d.method("LoadGameScene", &LaunchScreen::LoadGameScene);
}

void LaunchScreen::start() { invoke("LoadGameScene", 0.3f); }

void LaunchScreen::LoadGameScene() { engine::SceneManager::loadScene(1); }

} // namespace gd
