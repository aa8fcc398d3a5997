// The audio module's registration: the AudioSource component and the "audio clip" asset kind.
#pragma once

namespace engine {

// Registers AudioSource and the by-name clip loader. Idempotent.
void registerAudioTypes();

} // namespace engine
