// The online texts the screens show.
#pragma once

namespace gd::UiText {
inline constexpr const char* kDailyNeedsServer = "The daily challenge needs the server";
} // namespace gd::UiText
