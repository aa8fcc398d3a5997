// FreeVideoButton: the revive screen's "FreeVideo" press. It asks the scene's VideoAddsScript
// for a rewarded video (Show_Video_Ads with "1", answered into UpdateRecievedStatus), whose
// reward reaches the revive screen's VideoAddsChips. Bind a Button's click to PlayFreeVideo.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class FreeVideoButton : public engine::Component {
public:
    static void describe(engine::Describe<FreeVideoButton>& d);
    // Logged and skipped when the scene has no VideoAddsScript.
    void PlayFreeVideo();
};

} // namespace gd
