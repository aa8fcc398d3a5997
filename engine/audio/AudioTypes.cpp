// Registration of the audio module's component type and asset loader.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace engine {

void registerAudioTypes() {
    Registry::add<AudioSource>("AudioSource");
    Assets::registerLoader(typeid(AudioClip), "audio clip", &AudioClip::loadByName);
}

} // namespace engine
