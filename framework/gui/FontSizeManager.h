// FontSizeManager: scales the font size of the Text on its object to the screen width, for
// texts designed on a 1920-pixel-wide screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace gd {

class FontSizeManager final : public engine::Component {
public:
    // When it first runs: font size := font size x screen width / 1920, truncated.
    void start() override;
};

} // namespace gd
