// MusicPlayer and SFXPlayer: one audio source each, a list of clips looked up by name, a volume
// and a mute switch kept in the preference store, the slow-motion pitch and the pause hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Registry.h"

namespace gd {

// What both players share. The player drives `_audioSource` when the layout binds one (so the
// music player can drive a source that other code also plays, such as the game music), else
// the AudioSource on its own object.
//
// Start-up (awake): the stored volume and mute switch are read, or the defaults written, under
// `_StorageName` and `_MuteName` (an empty name disables that entry); the source takes the
// volume; `_ClipNames` is built from the clips. A stored volume outside 0..1 is clamped and a
// non-finite one ignored, each with a warning naming the key.
class SoundPlayer : public engine::Component {
public:
    std::vector<std::string> _ClipNames; // names of the clips, same order; built at start-up
    float _Volume = 1.0f;                // 0..1
    bool mbMute = false;
    std::string _StorageName;                      // preference key of the volume (float)
    std::string _MuteName;                         // preference key of the mute switch (int, 1 = muted)
    bool mbSlowDown = false;                       // slow motion in force
    engine::Ref<engine::AudioSource> _audioSource; // none: the source on this object

    void awake() override;

    bool MuteStatus() const { return mbMute; }
    float Volume() const { return _Volume; }
    // Sets the volume of the player and its source and stores it under _StorageName.
    void Volume(float value);

    virtual void PlaySound(const std::string& fileName, float pVolume) = 0;
    void Pause();
    // Plays the source again (resumes a paused clip, restarts an ended one) unless muted.
    void Resume();
    void Stop();
    // Pitch 0.5 while slow motion is in force, else 1.
    void OnSlowDown(bool pState);
    virtual void GamePaused() = 0;
    virtual void GameResumed() = 0;

    // The source the player drives; nullptr (after one warning) when there is none.
    engine::AudioSource* source() const;

protected:
    SoundPlayer() = default;
    virtual const std::vector<std::shared_ptr<engine::AudioClip>>& clips() const = 0;
    virtual const char* label() const = 0; // for warnings: "MusicPlayer" or "SFXPlayer"
    // After the volume is read at start-up or set: what else follows it.
    virtual void volumeApplied() {}
    // The clip named `fileName` (the last of several with that name), or nullptr after the
    // player's own log line for an empty list or an unknown name.
    std::shared_ptr<engine::AudioClip> findClip(const std::string& fileName, const std::string& emptyLine,
                                                const std::string& notFoundLine) const;
    // Flips the mute switch from the stored value (a stored value other than 1 counts as not
    // muted), stores it, and pauses or plays the source.
    void toggleMute();

    template <class T>
    static void describeCommon(engine::Describe<T>& d) {
        d.field("_Volume", &T::_Volume)
            .field("_StorageName", &T::_StorageName)
            .field("_MuteName", &T::_MuteName)
            .field("_audioSource", &T::_audioSource)
            .method("Pause", &T::Pause)
            .method("Resume", &T::Resume)
            .method("Stop", &T::Stop)
            .method("GamePaused", &T::GamePaused)
            .method("GameResumed", &T::GameResumed);
    }

private:
    mutable bool warnedNoSource_ = false;
};

// Background music: PlaySound sets the source's clip and plays it (sets it without playing
// while muted). Pausing the game plays the music at normal pitch; resuming it returns to half
// pitch while slow motion is in force.
class MusicPlayer final : public SoundPlayer {
public:
    static void describe(engine::Describe<MusicPlayer>& d);

    std::vector<std::shared_ptr<engine::AudioClip>> _BGMusicArray;

    MusicPlayer();
    void PlaySound(const std::string& fileName, float pVolume) override;
    void ToggleMusic() { toggleMute(); }
    void GamePaused() override;
    void GameResumed() override;

protected:
    const std::vector<std::shared_ptr<engine::AudioClip>>& clips() const override { return _BGMusicArray; }
    const char* label() const override { return "MusicPlayer"; }
};

// Sound effects: PlaySound plays the clip once on the source, overlapping whatever it plays,
// at _Volume x pVolume (nothing while muted).
//
// GamePaused remembers the playback time of every audio source of the scene (mfTime holds the
// player's own source's) and stops the player's own source; GameResumed plays the own source
// again and puts every remembered source still alive back at its own remembered time.
class SFXPlayer final : public SoundPlayer {
public:
    static void describe(engine::Describe<SFXPlayer>& d);

    std::vector<std::shared_ptr<engine::AudioClip>> _SFXArray;
    float mfTime = 0.0f; // seconds: the own source's playback time at the last GamePaused

    SFXPlayer();
    void PlaySound(const std::string& fileName, float pVolume) override;
    void ToggleSFX() { toggleMute(); }
    void GamePaused() override;
    void GameResumed() override;

protected:
    const std::vector<std::shared_ptr<engine::AudioClip>>& clips() const override { return _SFXArray; }
    // The game's one-shot effects (AudioSource::playClipAtPoint) play at the effects volume too.
    void volumeApplied() override { engine::AudioSource::setOneShotVolume(_Volume); }
    const char* label() const override { return "SFXPlayer"; }

private:
    struct PausedSource {
        engine::Ref<engine::AudioSource> source;
        float time;
    };
    std::vector<PausedSource> pausedSources_;
};

} // namespace gd
