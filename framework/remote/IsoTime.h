// Date and time as ISO 8601 text in UTC ("2026-12-23T05:57:26Z"): one fixed form that reads
// back the same whatever the locale.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Time.h"

namespace gd {

// Whole seconds; the fraction is dropped.
std::string toIso8601(engine::Clock::TimePoint t);
// Exactly the form toIso8601 writes, with a valid date and time in the years 1970 to 2200;
// nothing otherwise.
std::optional<engine::Clock::TimePoint> parseIso8601(const std::string& text);

} // namespace gd
