// The share and rate target of the browser build: the share sheet where the browser has one,
// else the clipboard, and new tabs for addresses.
#pragma once

#include <memory>

#include "framework/social/Share.h"

namespace gd {

std::unique_ptr<ShareTarget> makeBrowserShareTarget();

} // namespace gd
