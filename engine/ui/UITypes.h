// The canvas UI module's registration: the Image, Text and Button components and their enums,
// for layouts. Idempotent; the program and tests call it once before loading layouts, together
// with registerRenderTypes() (which brings the "texture" and "material" loaders these use).
#pragma once

namespace engine {

void registerUITypes();

} // namespace engine
