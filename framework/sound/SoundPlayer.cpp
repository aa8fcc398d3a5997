// The music and effect players: persisted volume and mute, clips by name, pitch and pause hooks.
#include "framework/sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace gd {

namespace Preferences = engine::Preferences;

// ---------------------------------------------------------------- shared

void SoundPlayer::awake() {
    if (!_StorageName.empty()) {
        if (Preferences::hasKey(_StorageName)) {
            float stored = Preferences::getFloat(_StorageName, _Volume);
            // Tested before the clamp because std::clamp hands NaN back unchanged, both of its
            // comparisons being false.
            if (!std::isfinite(stored)) {
                engine::Log::warning(std::string(label()) + ": stored volume '" + _StorageName +
                                     "' is not a number; keeping " + std::to_string(_Volume));
            } else {
                if (stored < 0.0f || stored > 1.0f)
                    engine::Log::warning(std::string(label()) + ": stored volume '" + _StorageName +
                                         "' = " + std::to_string(stored) + " is outside 0..1; clamped");
                _Volume = std::clamp(stored, 0.0f, 1.0f);
            }
        } else {
            // First run: the volume set in the layout becomes the stored one.
            Preferences::setFloat(_StorageName, _Volume);
        }
    }
    mbMute = false;
    if (!_MuteName.empty()) {
        if (Preferences::hasKey(_MuteName))
            mbMute = Preferences::getInt(_MuteName, 0) == 1;
        else
            Preferences::setInt(_MuteName, 0);
    }
    // Only the volume reaches the source here; the mute flag takes effect later, where methods
    // such as PlaySound and Resume test it.
    if (engine::AudioSource* src = source()) src->setVolume(_Volume);
    volumeApplied();
    _ClipNames.clear();
    // An empty slot still gets a name, an empty one, so that index i means the same clip in both
    // lists, as findClip requires.
    for (const auto& clip : clips()) _ClipNames.push_back(clip ? clip->name() : std::string());
}

engine::AudioSource* SoundPlayer::source() const {
    // Looked up on every call rather than cached. The warning flag is mutable because this method
    // is const.
    engine::AudioSource* src = _audioSource ? _audioSource.get() : gameObject().getComponent<engine::AudioSource>();
    if (!src && !warnedNoSource_) {
        warnedNoSource_ = true;
        engine::Log::warning(std::string(label()) + " on '" + gameObject().name() + "': no audio source to play on");
    }
    return src;
}

void SoundPlayer::Volume(float value) {
    // A NaN would survive the clamp below and be written to the preferences.
    if (!std::isfinite(value)) {
        engine::Log::warning(std::string(label()) + ": ignored a non-finite volume");
        return;
    }
    _Volume = std::clamp(value, 0.0f, 1.0f);
    if (engine::AudioSource* src = source()) src->setVolume(_Volume);
    if (!_StorageName.empty()) Preferences::setFloat(_StorageName, _Volume);
    volumeApplied();
}

std::shared_ptr<engine::AudioClip> SoundPlayer::findClip(const std::string& fileName, const std::string& emptyLine,
                                                         const std::string& notFoundLine) const {
    if (_ClipNames.empty()) {
        engine::Log::debug(emptyLine);
        return nullptr;
    }
    const auto& list = clips();
    std::shared_ptr<engine::AudioClip> found;
    // Both sizes bound the loop because the clip array can change after awake built the names.
    // There is no break, so a later duplicate wins, and the null test keeps an empty slot from
    // matching an empty name.
    for (std::size_t i = 0; i < _ClipNames.size() && i < list.size(); ++i)
        if (_ClipNames[i] == fileName && list[i]) found = list[i];
    if (!found) engine::Log::debug(notFoundLine);
    return found;
}

void SoundPlayer::toggleMute() {
    // The stored switch outranks mbMute when there is a key. A stored 0 mutes and writes 1; a
    // stored 1 unmutes and writes 0; a stored 7 counts as unmuted, so it mutes and writes 1.
    int m = _MuteName.empty() ? (mbMute ? 1 : 0) : Preferences::getInt(_MuteName, 0);
    mbMute = m != 1;
    if (!_MuteName.empty()) Preferences::setInt(_MuteName, mbMute ? 1 : 0);
    // The switch is already flipped and stored by now, so it works without a source too.
    engine::AudioSource* src = source();
    if (!src) return;
    if (mbMute)
        src->pause();
    else if (src->clip())
        src->play();
    else
        src->unPause();
}

void SoundPlayer::Pause() {
    if (engine::AudioSource* src = source()) src->pause();
}

void SoundPlayer::Resume() {
    engine::AudioSource* src = source();
    if (!src || mbMute) return;
    // Unpausing comes first so that a paused clip goes on from its place; play is then needed just
    // for a clip that had ended or been stopped.
    src->unPause();
    if (src->clip() && !src->isPlaying()) src->play();
}

void SoundPlayer::Stop() {
    if (engine::AudioSource* src = source()) src->stop();
}

void SoundPlayer::OnSlowDown(bool pState) {
    if (engine::AudioSource* src = source()) src->setPitch(pState ? 0.5f : 1.0f);
    // Remembered even without a source, because MusicPlayer::GameResumed picks its pitch from it.
    mbSlowDown = pState;
}

// ---------------------------------------------------------------- music

void MusicPlayer::describe(engine::Describe<MusicPlayer>& d) {
    describeCommon(d);
    d.field("_BGMusicArray", &MusicPlayer::_BGMusicArray).method("ToggleMusic", &MusicPlayer::ToggleMusic);
}

// The two players use different keys, which keeps their volumes and mute switches independent.
// Both names are also layout fields, so a layout can replace them.
MusicPlayer::MusicPlayer() {
    _StorageName = "BGVolume";
    _MuteName = "BGVolumeMute";
}

void MusicPlayer::PlaySound(const std::string& fileName, float pVolume) {
    auto clip =
        findClip(fileName, "Add Music Clip in Array First", "Music Player : " + fileName + " Clip is not Found");
    if (!clip) return;
    engine::AudioSource* src = source();
    if (!src) return;
    // Set even while muted, so that unmuting finds a clip on the source and plays it.
    src->setClip(clip);
    if (mbMute) return;
    // The scale lasts until the volume is next set: 0.5 x 0.8 plays at 0.4, and a later
    // Volume(0.5) puts the source at 0.5.
    src->setVolume(_Volume * pVolume);
    src->play();
}

void MusicPlayer::GamePaused() {
    if (engine::AudioSource* src = source()) src->setPitch(1.0f);
}

void MusicPlayer::GameResumed() {
    if (engine::AudioSource* src = source()) src->setPitch(mbSlowDown ? 0.5f : 1.0f);
}

// ---------------------------------------------------------------- effects

void SFXPlayer::describe(engine::Describe<SFXPlayer>& d) {
    describeCommon(d);
    d.field("_SFXArray", &SFXPlayer::_SFXArray).method("ToggleSFX", &SFXPlayer::ToggleSFX);
}

SFXPlayer::SFXPlayer() {
    _StorageName = "SFXVolume";
    _MuteName = "SFXVolumeMute";
}

void SFXPlayer::PlaySound(const std::string& fileName, float pVolume) {
    auto clip = findClip(fileName, "Add SFX Clip in Array First", "SFXPlayer :" + fileName + " Clip is not Found");
    // The mute test follows the lookup, so an unknown name is logged even while muted.
    if (!clip || mbMute) return;
    engine::AudioSource* src = source();
    if (!src) return;
    // A one-shot plays at the source's volume times its scale.
    src->setVolume(_Volume);
    src->playOneShot(clip, pVolume);
}

void SFXPlayer::GamePaused() {
    engine::AudioSource* own = source();
    // Drops what an earlier pause left behind if no resume followed it.
    pausedSources_.clear();
    engine::Engine::current().forEachObject([&](engine::GameObject& g) {
        for (engine::AudioSource* s : g.getComponents<engine::AudioSource>())
            pausedSources_.push_back({engine::Ref<engine::AudioSource>(s), s->time()});
    });
    // Read before the stop, which can reset the playback position.
    mfTime = own ? own->time() : 0.0f;
    if (own) own->stop();
}

void SFXPlayer::GameResumed() {
    engine::AudioSource* own = source();
    if (own && own->clip() && !mbMute) {
        own->play();
        // Set after play, so that the restarted clip jumps to where it was stopped.
        own->setTime(mfTime);
    }
    for (const PausedSource& p : pausedSources_)
        if (p.source && p.source.get() != own) p.source->setTime(p.time);
    pausedSources_.clear();
}

} // namespace gd
