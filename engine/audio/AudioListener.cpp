// The global listener volume and its hand-off to the open audio systems.
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine::AudioListener {

namespace {
float g_volume = 1.0f;
} // namespace

float volume() { return g_volume; }

void setVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::warning("AudioListener: ignored a non-finite volume");
        return;
    }
    g_volume = std::clamp(volume, 0.0f, 1.0f);
    AudioSystem::applyListenerVolumeToAll(g_volume);
}

} // namespace engine::AudioListener
