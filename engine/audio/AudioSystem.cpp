// OpenAL Soft behind the AudioSystem: device choice and fallbacks, one AL buffer per clip and
// device (uploaded on first use), voices as AL sources, loopback rendering.
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/Voice.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Opens an OpenAL device, hands out voices on it and lets them share one buffer per clip. A
// device's state sits in an Impl that lists its voices, while each voice points back to it, so
// whichever goes first unhooks itself from the other. AL calls act on the current context, so
// makeCurrent() comes before them in case several systems are open. A system without an Impl gives
// out tracked voices instead. The start of a frame deletes buffers whose clips are gone.
class AlVoice;

// The systems now open: the constructor adds each one and the destructor removes it, so the
// pointers stay valid. The list is made on first use, whatever the order of static initialization.
std::vector<AudioSystem*>& liveSystems() {
    static std::vector<AudioSystem*> systems;
    return systems;
}

const char* alErrorName(ALenum e) {
    switch (e) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
    }
}

} // namespace

struct AudioSystem::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set by openLoopback() and called by renderSamples(); null for an output device, which mixes
    // by itself.
    LPALCRENDERSAMPLESSOFT render = nullptr; // loopback devices
    struct Buffer {
        // Weak, so that a buffer doesn't keep its clip alive. It also shows whether the clip at
        // this address is still the one that was uploaded.
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers;
    // Not owned: a voice enters itself when made and leaves in release().
    std::unordered_set<AlVoice*> voices;

    ~Impl();
    void makeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    // The AL buffer holding `clip`, uploaded on first use; 0 (after a log line) if it cannot be.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip);
    // Deletes the buffers of clips nobody holds any more.
    void pruneBuffers();
};

namespace {

class AlVoice final : public Voice {
public:
    AlVoice(AudioSystem::Impl* owner, ALuint source) : owner_(owner), source_(source) {
        // Lets ~Impl find this voice and release it if the device closes first.
        owner_->voices.insert(this);
        // 2D sound: at the listener, never attenuated or panned.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.f);
    }
    ~AlVoice() override { release(); }

    // The device is closing: the voice deletes its source and stays stopped from now on.
    void release() {
        // Runs twice when the device closes before the voice is destroyed: first from ~Impl, then
        // from ~AlVoice, where the null owner makes it do nothing.
        if (!owner_) return;
        owner_->makeCurrent();
        alSourceStop(source_);
        // Detaches the buffer, since OpenAL refuses to delete one that a source still uses.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        owner_->voices.erase(this);
        owner_ = nullptr;
        clip_.reset();
    }

    void setClip(std::shared_ptr<const AudioClip> clip) override {
        if (!owner_) return;
        owner_->makeCurrent();
        // OpenAL rejects a new buffer on a playing or paused source, so it is stopped first.
        alSourceStop(source_);
        ALuint buffer = clip ? owner_->bufferFor(clip) : 0;
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
        // With no clip, or one that failed to upload, the source is left without a buffer and
        // clip_ is null, which turns play(), time() and setTime() into no-ops.
        clip_ = buffer ? std::move(clip) : nullptr;
    }
    void setGain(float gain) override {
        if (!owner_) return;
        owner_->makeCurrent();
        alSourcef(source_, AL_GAIN, std::max(0.f, gain));
    }
    void setPitch(float pitch) override {
        if (!owner_) return;
        owner_->makeCurrent();
        alSourcef(source_, AL_PITCH, std::max(0.f, pitch));
    }
    void setLooping(bool loop) override {
        if (!owner_) return;
        owner_->makeCurrent();
        alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void play() override {
        if (!owner_ || !clip_) return;
        owner_->makeCurrent();
        // OpenAL resumes a paused source here but restarts a playing one from the beginning.
        alSourcePlay(source_);
    }
    void pause() override {
        if (!owner_) return;
        owner_->makeCurrent();
        if (state() == VoiceState::Playing) alSourcePause(source_);
    }
    void stop() override {
        if (!owner_) return;
        owner_->makeCurrent();
        alSourceStop(source_);
    }
    VoiceState state() override {
        if (!owner_) return VoiceState::Stopped;
        owner_->makeCurrent();
        ALint s = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &s);
        // A source that has never played is in OpenAL's initial state, which counts as Stopped,
        // the same as one that has ended.
        return s == AL_PLAYING ? VoiceState::Playing : s == AL_PAUSED ? VoiceState::Paused : VoiceState::Stopped;
    }
    double time() override {
        if (!owner_ || !clip_) return 0.0;
        owner_->makeCurrent();
        ALfloat t = 0.f;
        alGetSourcef(source_, AL_SEC_OFFSET, &t);
        return t;
    }
    void setTime(double seconds) override {
        if (!owner_ || !clip_) return;
        owner_->makeCurrent();
        // OpenAL rejects an offset at or past the end; the last frame is as far as it goes.
        double last = static_cast<double>(clip_->samples() - 1) / clip_->frequency();
        // On a source that isn't playing, OpenAL keeps the offset for the next alSourcePlay, which
        // is why a caller can seek first and then play.
        alSourcef(source_, AL_SEC_OFFSET, static_cast<ALfloat>(std::clamp(seconds, 0.0, last)));
    }
    bool usable() const override { return owner_ != nullptr; }

private:
    AudioSystem::Impl* owner_;
    ALuint source_;
    // Holding the clip keeps its weak pointer in the buffer table alive, so pruneBuffers() leaves
    // the buffer alone while this source uses it.
    std::shared_ptr<const AudioClip> clip_;
};

} // namespace

AudioSystem::Impl::~Impl() {
    makeCurrent();
    // A copy, because release() erases the voice from the set and would upset a loop over the set
    // itself.
    std::vector<AlVoice*> open(voices.begin(), voices.end());
    for (AlVoice* v : open) v->release();
    // Must follow the voices: their sources have let go of the buffers by now.
    for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.id);
    if (context) {
        // A context must not be current when it is destroyed, and it must be gone before its
        // device is closed. The null checks let this clean up an Impl whose opening stopped
        // halfway.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

ALuint AudioSystem::Impl::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
        // The address alone proves nothing, as a new clip may sit where a dead one was; the entry
        // counts only if its weak pointer still leads to this same clip.
        if (it->second.clip.lock() == clip) return it->second.id;
        // A clip that died left its address to this one: its buffer is free to go.
        alDeleteBuffers(1, &it->second.id);
        buffers.erase(it);
    }
    // Clears an older error, so that the check below reports only the calls made here.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 100 stereo frames are 200 samples, or 400 bytes.
    alBufferData(id, format, clip->pcm().data(), static_cast<ALsizei>(clip->pcm().size() * sizeof(std::int16_t)),
                 clip->frequency());
    // One check covers both calls above. A failed clip isn't stored in the table, so the next
    // request tries the upload again.
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
        Log::warning("audio: cannot load clip '" + clip->name() + "' into the device (" + alErrorName(e) + ")");
        if (id) alDeleteBuffers(1, &id);
        return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
}

void AudioSystem::Impl::pruneBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
        // Expired means that no voice holds the clip either, so the buffer is attached to no
        // source and can be deleted.
        if (it->second.clip.expired()) {
            makeCurrent();
            alDeleteBuffers(1, &it->second.id);
            // erase() returns the next entry, so only the other branch steps forward.
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- opening

namespace {

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    // Asked with a null device because none is open yet; the extension's functions have to be
    // looked up at run time.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

// A loopback device and context rendering float32 at `rate` with `channels`; on failure
// returns false and sets `why`.
bool openLoopback(AudioSystem::Impl& impl, int rate, int channels, bool linear, std::string& why) {
    auto open = loopbackOpen();
    if (!open) {
        why = "the loopback extension is missing";
        return false;
    }
    impl.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl.device = open(nullptr);
    // On this failure and the one below, what was opened stays in impl, and its destructor closes
    // it.
    if (!impl.device || !impl.render) {
        why = "cannot open a loopback device";
        return false;
    }
    // Pairs of key and value, ended by a 0. HRTF is turned off so that it does not filter the
    // stereo output.
    ALCint attrs[] = {ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FORMAT_CHANNELS_SOFT,
                      channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT, ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE,
                      // Tests measure levels: keep the output linear rather than limited.
                      ALC_OUTPUT_LIMITER_SOFT, linear ? ALC_FALSE : ALC_TRUE, 0};
    impl.context = alcCreateContext(impl.device, attrs);
    if (!impl.context) {
        why = "cannot create a loopback context (float32, " + std::to_string(rate) + " Hz)";
        return false;
    }
    alcMakeContextCurrent(impl.context);
    return true;
}

} // namespace

AudioSystem::AudioSystem(AudioBackend backend, std::unique_ptr<Impl> impl) : backend_(backend), impl_(std::move(impl)) {
    liveSystems().push_back(this);
    if (impl_ && impl_->context) {
        impl_->makeCurrent();
        // Listener gain belongs to the context and a new one starts at 1, so a volume set before
        // this system opened is applied here.
        alListenerf(AL_GAIN, AudioListener::volume());
    }
}

AudioSystem::~AudioSystem() {
    std::erase(liveSystems(), this);
    // Voices that outlive the system are released here: they report Stopped, ignore further calls
    // and are no longer usable().
    impl_.reset();
}

// Tries the output device first, then falls back to a system without an Impl: Silent if OpenAL was
// wanted, Tracked if not. Each path returns a system, so callers need no null check.
std::unique_ptr<AudioSystem> AudioSystem::open(Options options) {
    std::string why;
    if (options.useOpenAL) {
        if (options.useDefaultDevice) {
            // If a step below fails, this Impl ends with the block and closes whatever it had
            // opened before the silent system is made.
            auto impl = std::make_unique<Impl>();
            impl->device = alcOpenDevice(nullptr);
            if (!impl->device) {
                why = "no default output device";
            } else if (!(impl->context = alcCreateContext(impl->device, nullptr))) {
                why = "cannot create a context on the default device";
            } else {
                alcMakeContextCurrent(impl->context);
                const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
                ALCint rate = 0;
                // Name and rate are read through impl, so this has to come before it is moved into
                // the system.
                alcGetIntegerv(impl->device, ALC_FREQUENCY, 1, &rate);
                // Plain new, because std::make_unique cannot reach the private constructor.
                std::unique_ptr<AudioSystem> s(new AudioSystem(AudioBackend::Device, std::move(impl)));
                s->deviceName_ = name ? name : "";
                s->sampleRate_ = rate;
                Log::debug("audio: playing on '" + s->deviceName_ + "'");
                return s;
            }
            Log::warning("audio: " + why + "; using a silent device");
        } else {
            Log::debug("audio: default output device not used; using a silent device");
        }
        // Nobody can hear a device without output: tracked voices keep the same state and
        // positions without mixing (and without OpenAL's start-up).
        std::unique_ptr<AudioSystem> s(new AudioSystem(AudioBackend::Silent, nullptr));
        s->deviceName_ = "silent";
        return s;
    }
    Log::debug("audio: OpenAL not used; playing nothing, keeping state");
    return std::unique_ptr<AudioSystem>(new AudioSystem(AudioBackend::Tracked, nullptr));
}

std::unique_ptr<AudioSystem> AudioSystem::createLoopback(int sampleRate, int channels) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("loopback sample rate " + std::to_string(sampleRate) +
                                    " Hz is outside 8000..192000");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("loopback channels must be 1 or 2, not " + std::to_string(channels));
    auto impl = std::make_unique<Impl>();
    std::string why;
    // Unlike open(), this has no fallback: a caller that wants rendered samples can't use a silent
    // system. The throw also destroys impl, closing a half-opened device.
    if (!openLoopback(*impl, sampleRate, channels, true, why)) throw std::runtime_error("audio loopback: " + why);
    std::unique_ptr<AudioSystem> s(new AudioSystem(AudioBackend::Loopback, std::move(impl)));
    s->deviceName_ = "loopback";
    s->sampleRate_ = sampleRate;
    s->channels_ = channels;
    return s;
}

AudioSystem* AudioSystem::current() { return Engine::hasCurrent() ? Engine::current().system<AudioSystem>() : nullptr; }

// ---------------------------------------------------------------- running

void AudioSystem::renderSamples(float* out, int frames) {
    // This also guards impl_, which is null on the silent and tracked backends.
    if (backend_ != AudioBackend::Loopback) throw std::logic_error("renderSamples needs a loopback audio system");
    if (frames <= 0) return;
    impl_->makeCurrent();
    // `out` needs room for frames times channels floats: 480 stereo frames fill 960. Each call
    // carries on where the last one ended, so playback advances only as far as is rendered.
    impl_->render(impl_->device, out, frames);
}

std::unique_ptr<Voice> AudioSystem::createVoice() {
    if (!impl_) return makeTrackedVoice();
    impl_->makeCurrent();
    // Drops any earlier error, which would otherwise look like a failure to make this source.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
        Log::warning(std::string("audio: no voice left on the device (") + alErrorName(e) + "); a sound is dropped");
        return nullptr;
    }
    // The voice keeps a plain pointer to the Impl; ~Impl clears it through release(), so the
    // caller may hold the voice longer than the system.
    return std::make_unique<AlVoice>(impl_.get(), source);
}

void AudioSystem::applyListenerVolumeToAll(float volume) {
    for (AudioSystem* s : liveSystems()) {
        if (!s->impl_ || !s->impl_->context) continue;
        // alListenerf changes only the current context, so each system is made current in turn.
        // The last one stays current, which does no harm as the other calls switch to their own
        // context first.
        s->impl_->makeCurrent();
        alListenerf(AL_GAIN, volume);
    }
}

void AudioSystem::beginFrame() {
    // Clips know nothing of their buffers, so a dead clip's buffer stays on the device until this
    // runs.
    if (impl_) impl_->pruneBuffers();
}

} // namespace engine
