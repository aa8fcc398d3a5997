// Registers the sound library's component types with the engine registry.
#pragma once

namespace gd {

// MusicPlayer, SFXPlayer, SoundManagerImplementation, GameOverSoundManager. Idempotent.
void registerSoundTypes();

} // namespace gd
