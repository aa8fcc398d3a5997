// AudioSource: the component's state (clip, volume, pitch, loop, mute, cued time) kept in step
// with its voices, and the self-destroying object of playClipAtPoint.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Voice.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Settings live in the component's own fields and are pushed to its voices, which are created only
// when something plays. One main voice serves play, pause and seeking, while playOneShot keeps a
// list of further voices so that sounds can overlap. A voice can become unusable, and the main one
// is then rebuilt from the fields. A start position set while the main voice is stopped waits in
// cuedTime_ until the next play. Disabling or destroying the component drops every voice.
float sanitizedVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
// There is a floor but no ceiling: -2 becomes 0, 3 stays 3, and NaN or infinity becomes 1.
float sanitizedPitch(float p) { return std::isfinite(p) ? std::max(p, 0.0f) : 1.0f; }
// Held by the current Context, so this volume is shared by the sources of one context, not by the
// whole process.
struct OneShots {
    float volume = 1.0f;
};
} // namespace

float AudioSource::oneShotVolume() { return Context::current().get<OneShots>().volume; }
void AudioSource::setOneShotVolume(float volume) {
    Context::current().get<OneShots>().volume = sanitizedVolume(volume);
}

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() = default;

void AudioSource::describe(Describe<AudioSource>& d) {
    d.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("mute", &AudioSource::mute_)
        .method("play", &AudioSource::play)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause)
        .method("stop", &AudioSource::stop);
}

// ---------------------------------------------------------------- voices

std::unique_ptr<Voice> AudioSource::newVoice() {
    // Callers must still check the result for null, whichever branch made the voice.
    AudioSystem* system = AudioSystem::current();
    return system ? system->createVoice() : makeTrackedVoice();
}

Voice* AudioSource::mainVoice() {
    // The setters reach only voices that exist, so a replacement has to be given the clip, gain,
    // pitch and looping here or it would play without them.
    if (voice_ && voice_->usable()) return voice_.get();
    voice_ = newVoice();
    if (!voice_) return nullptr;
    voice_->setClip(clip_);
    voice_->setGain(gain());
    voice_->setPitch(pitch_);
    voice_->setLooping(loop_);
    return voice_.get();
}

void AudioSource::applyGain() {
    if (voice_) voice_->setGain(gain());
    // Each one-shot keeps its own scale so that a later volume or mute change preserves the
    // balance: gain() 0.8 with scale 0.5 gives 0.4.
    for (OneShot& s : oneShots_) s.voice->setGain(gain() * s.volumeScale);
}

void AudioSource::releaseVoices() {
    voice_.reset();
    oneShots_.clear();
    cuedTime_ = 0.0f;
}

bool AudioSource::canPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::warning(std::string("AudioSource on '") + gameObject().name() + "': cannot " + what +
                     " while disabled or inactive");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- settings

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves playback and the cued time alone.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    cuedTime_ = 0.0f;
    if (voice_) voice_->setClip(clip_);
}

void AudioSource::setVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::warning("AudioSource on '" + gameObject().name() + "': ignored a non-finite volume");
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyGain();
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        Log::warning("AudioSource on '" + gameObject().name() + "': ignored a non-finite pitch");
        return;
    }
    pitch_ = std::max(pitch, 0.0f);
    if (voice_) voice_->setPitch(pitch_);
    for (OneShot& s : oneShots_) s.voice->setPitch(pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    // One-shots are left out because playOneShot makes them non-looping.
    if (voice_) voice_->setLooping(loop_);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    applyGain();
}

// ---------------------------------------------------------------- playback

void AudioSource::play() {
    if (!canPlay("play")) return;
    if (!clip_) {
        Log::warning("AudioSource on '" + gameObject().name() + "': no clip to play");
        return;
    }
    Voice* v = mainVoice();
    if (!v) return;
    // The cue applies only from a stopped voice; a paused one resumes where it was. Either way the
    // cue is then cleared, so it serves one play.
    if (v->state() == VoiceState::Stopped) v->setTime(cuedTime_);
    v->play();
    cuedTime_ = 0.0f;
}

void AudioSource::pause() {
    if (voice_) voice_->pause();
    for (OneShot& s : oneShots_) s.voice->pause();
}

void AudioSource::unPause() {
    if (!isActiveAndEnabled()) return;
    if (voice_ && voice_->state() == VoiceState::Paused) voice_->play();
    for (OneShot& s : oneShots_)
        if (s.voice->state() == VoiceState::Paused) s.voice->play();
}

void AudioSource::stop() {
    if (voice_) voice_->stop();
    for (OneShot& s : oneShots_) s.voice->stop();
    cuedTime_ = 0.0f;
}

// Counts the main voice only; a source with just one-shots sounding reports false.
bool AudioSource::isPlaying() const { return voice_ && voice_->state() == VoiceState::Playing; }

float AudioSource::time() const {
    if (voice_ && voice_->state() != VoiceState::Stopped) return static_cast<float>(voice_->time());
    return clip_ ? cuedTime_ : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (!clip_) return;
    if (!std::isfinite(seconds)) {
        Log::warning("AudioSource on '" + gameObject().name() + "': ignored a non-finite time");
        return;
    }
    // The latest position is the start of the last frame, so there is always something left to
    // play: 44100 frames at 44100 Hz allow up to 44099/44100 s. Clips hold at least one frame,
    // which keeps this from going below 0.
    const float last = static_cast<float>(clip_->samples() - 1) / static_cast<float>(clip_->frequency());
    seconds = std::clamp(seconds, 0.0f, last);
    if (voice_ && voice_->state() != VoiceState::Stopped)
        voice_->setTime(seconds);
    else
        cuedTime_ = seconds;
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!canPlay("play a one-shot")) return;
    if (!clip) {
        Log::warning("AudioSource on '" + gameObject().name() + "': playOneShot without a clip");
        return;
    }
    if (!std::isfinite(volumeScale)) volumeScale = 1.0f;
    // Scales above 1 are kept, so a one-shot may be louder than the source's own volume.
    volumeScale = std::max(volumeScale, 0.0f);
    // Reuse a voice whose one-shot has ended; otherwise add one.
    OneShot* slot = nullptr;
    // A paused voice is not taken, since unPause has yet to resume it.
    for (OneShot& s : oneShots_)
        if (s.voice->usable() && s.voice->state() == VoiceState::Stopped) {
            slot = &s;
            break;
        }
    if (!slot) {
        // Unusable voices are cleared out only when the list is about to grow. The slot pointer is
        // taken after the push, because erasing and pushing can both move the elements.
        std::erase_if(oneShots_, [](const OneShot& s) { return !s.voice->usable(); });
        auto v = newVoice();
        if (!v) return;
        oneShots_.push_back(OneShot{std::move(v), 1.0f});
        slot = &oneShots_.back();
    }
    slot->volumeScale = volumeScale;
    slot->voice->setClip(clip);
    slot->voice->setGain(gain() * volumeScale);
    slot->voice->setPitch(pitch_);
    slot->voice->setLooping(false);
    slot->voice->play();
}

AudioSource* AudioSource::playClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume) {
    if (!clip) {
        Log::warning("playClipAtPoint: no clip");
        return nullptr;
    }
    if (!Engine::hasCurrent()) {
        Log::warning("playClipAtPoint: no engine is running; '" + clip->name() + "' not played");
        return nullptr;
    }
    GameObject* obj = Engine::current().createGameObject("One shot audio");
    obj->transform().setPosition(position);
    auto* source = obj->addComponent<AudioSource>();
    // Makes update destroy the object once its voice has stopped, so a caller must not hold on to
    // the returned pointer beyond that.
    source->destroyWhenDone_ = true;
    source->setClip(clip);
    // A volume of 0.5 with a one-shot volume of 0.5 gives 0.25; later changes to the one-shot
    // volume do not reach this source.
    source->setVolume(sanitizedVolume(volume) * oneShotVolume());
    source->play();
    return source;
}

// ---------------------------------------------------------------- hooks

void AudioSource::update() {
    // Having no voice counts as done, so the object also goes away when play could not start. A
    // paused voice keeps it alive.
    if (destroyWhenDone_ && !gameObject().destroyPending() && !(voice_ && voice_->state() != VoiceState::Stopped))
        destroy(&gameObject());
}

void AudioSource::onEnable() {
    // Fields may come straight from a layout or a clone: bring them into range first.
    volume_ = sanitizedVolume(volume_);
    pitch_ = sanitizedPitch(pitch_);
    // Runs on every enable, not just the first, so switching a source off and on starts its clip
    // again.
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
    releaseVoices();
    // With its voice released the sound cannot finish, so a self-destroying object goes now.
    if (destroyWhenDone_ && !gameObject().destroyPending()) destroy(&gameObject());
}

void AudioSource::onDestroy() { releaseVoices(); }

} // namespace engine
