// SoundManager: the facade over the scene's music and effect players. Instance() creates on
// demand the one SoundManagerImplementation (on a new scene object of that name), which finds
// the players on the objects "MusicBox" and "SoundFXBox" and forwards calls to them.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class MusicPlayer;
class SFXPlayer;

// Forwards to the players found when it was created. A player that is missing is skipped:
// the calls that need it do nothing.
class SoundManagerImplementation final : public engine::Component {
public:
    static void describe(engine::Describe<SoundManagerImplementation>& d);

    std::function<void()> _DestroyCallBack; // run when the component is destroyed
    engine::Ref<SFXPlayer> mSoundFXPlayer;
    engine::Ref<MusicPlayer> mBGMusicPlayer;

    void awake() override;
    void onDestroy() override;

    void PlaySFX(const std::string& pString, float pVolume);
    // The music plays at the music player's own volume: pVolume is not used.
    void PlayBGMusic(const std::string& pString, float pVolume);
    void OnPause();
    void OnResume();
    void OnStop();
    void OnSlowDown(bool pState);
    void GamePaused();
    void GameResumed();
};

class SoundManager {
public:
    // The current implementation, created (in the current engine's active scene) when there
    // is none. Owned by its scene object; valid until that object is destroyed, after which
    // the next call creates a new one.
    static SoundManagerImplementation* Instance();

private:
    static inline engine::ContextRef<SoundManagerImplementation> instance;
};

} // namespace gd
