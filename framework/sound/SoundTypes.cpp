// Registration of the sound library's components.
#include "framework/sound/SoundTypes.h"

#include "engine/core/Registry.h"
#include "framework/sound/GameOverSoundManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundPlayer.h"

namespace gd {

// Makes the four sound components known to the engine registry, each under a name equal to its
// class name.
void registerSoundTypes() {
    namespace Registry = engine::Registry;
    // SoundPlayer itself is not added: it is abstract, and its two subclasses stand for it.
    Registry::add<MusicPlayer>("MusicPlayer");
    Registry::add<SFXPlayer>("SFXPlayer");
    Registry::add<SoundManagerImplementation>("SoundManagerImplementation");
    Registry::add<GameOverSoundManager>("GameOverSoundManager");
}

} // namespace gd
