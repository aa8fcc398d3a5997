// AudioListener: the global listener volume, a gain over everything the audio systems play.
// It is process-wide and lasts until changed (the menus' sound switch sets 0 or 1).
#pragma once

namespace engine {

namespace AudioListener {

// 1 at start-up.
float volume();
// Clamped to 0..1 and applied to every audio system at once; a non-finite value is ignored
// with a warning.
void setVolume(float volume);

} // namespace AudioListener

} // namespace engine
