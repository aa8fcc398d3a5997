// The sound facade and its forwarding component.
#include "framework/sound/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "framework/sound/SoundPlayer.h"

namespace gd {

// Passes sound calls on to a music player and an effects player, each skipped when its reference
// is empty. SoundManager::Instance creates the forwarding component on demand and keeps a
// reference to it; awake looks the players up by object name, and the destroy callback clears the
// kept reference so that a later Instance call builds a new component.
void SoundManagerImplementation::describe(engine::Describe<SoundManagerImplementation>& d) {
    d.field("mSoundFXPlayer", &SoundManagerImplementation::mSoundFXPlayer)
        .field("mBGMusicPlayer", &SoundManagerImplementation::mBGMusicPlayer)
        .method("OnPause", &SoundManagerImplementation::OnPause)
        .method("OnResume", &SoundManagerImplementation::OnResume)
        .method("OnStop", &SoundManagerImplementation::OnStop)
        .method("GamePaused", &SoundManagerImplementation::GamePaused)
        .method("GameResumed", &SoundManagerImplementation::GameResumed);
}

void SoundManagerImplementation::awake() {
    // A box that is found replaces whatever the layout bound to the field; a missing box leaves
    // that binding alone. The lookup runs once, so a box created later is not picked up.
    if (engine::GameObject* box = engine::GameObject::find("MusicBox"))
        mBGMusicPlayer = engine::Ref<MusicPlayer>(box->getComponent<MusicPlayer>());
    if (engine::GameObject* box = engine::GameObject::find("SoundFXBox"))
        mSoundFXPlayer = engine::Ref<SFXPlayer>(box->getComponent<SFXPlayer>());
}

void SoundManagerImplementation::onDestroy() {
    // A component that was not made by Instance may have no callback, and calling an empty
    // std::function throws.
    if (_DestroyCallBack) _DestroyCallBack();
}

void SoundManagerImplementation::PlaySFX(const std::string& pString, float pVolume) {
    if (mSoundFXPlayer) mSoundFXPlayer->PlaySound(pString, pVolume);
}

void SoundManagerImplementation::PlayBGMusic(const std::string& pString, float /*pVolume*/) {
    // MusicPlayer multiplies this by its own _Volume, so 1 leaves that volume as it is: 0.4 x 1
    // plays at 0.4.
    if (mBGMusicPlayer) mBGMusicPlayer->PlaySound(pString, 1.0f);
}

void SoundManagerImplementation::OnPause() {
    if (mSoundFXPlayer) mSoundFXPlayer->Pause();
    if (mBGMusicPlayer) mBGMusicPlayer->Pause();
}

void SoundManagerImplementation::OnResume() {
    if (mSoundFXPlayer) mSoundFXPlayer->Resume();
    if (mBGMusicPlayer) mBGMusicPlayer->Resume();
}

void SoundManagerImplementation::OnStop() {
    if (mSoundFXPlayer) mSoundFXPlayer->Stop();
    if (mBGMusicPlayer) mBGMusicPlayer->Stop();
}

void SoundManagerImplementation::OnSlowDown(bool pState) {
    if (mBGMusicPlayer) mBGMusicPlayer->OnSlowDown(pState);
    if (mSoundFXPlayer) mSoundFXPlayer->OnSlowDown(pState);
}

// Unlike OnPause, which pauses both sources, this keeps the music running at normal pitch and
// stops the effects player's source.
void SoundManagerImplementation::GamePaused() {
    if (mBGMusicPlayer) mBGMusicPlayer->GamePaused();
    if (mSoundFXPlayer) mSoundFXPlayer->GamePaused();
}

void SoundManagerImplementation::GameResumed() {
    if (mBGMusicPlayer) mBGMusicPlayer->GameResumed();
    if (mSoundFXPlayer) mSoundFXPlayer->GameResumed();
}

SoundManagerImplementation* SoundManager::Instance() {
    if (!instance) {
        engine::GameObject* obj = engine::Engine::current().createGameObject("SoundManagerImplementation");
        auto* impl = obj->addComponent<SoundManagerImplementation>();
        instance = engine::Ref<SoundManagerImplementation>(impl);
        impl->_DestroyCallBack = [] { instance.reset(); };
    }
    return instance.get();
}

} // namespace gd
