// The free-video press of the revive screen.
#include "framework/services/FreeVideoButton.h"

#include "engine/core/Log.h"
#include "framework/services/VideoAddsScript.h"

namespace gd {

// Exposes PlayFreeVideo by name for binding; each press looks up the current VideoAddsScript
// afresh, so none has to exist when this component is created.
void FreeVideoButton::describe(engine::Describe<FreeVideoButton>& d) {
    d.method("PlayFreeVideo", &FreeVideoButton::PlayFreeVideo);
}

void FreeVideoButton::PlayFreeVideo() {
    if (VideoAddsScript* video = VideoAddsScript::instance.get()) video->PlayFreeVideo();
    else engine::Log::warning("FreeVideo: no VideoAddsScript in the scene; no video is played");
}

} // namespace gd
