// The wall clock (engine::Clock) read from a test's source while this lives; the system clock
// again after.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Time.h"

namespace gdtest {

class WallClock {
public:
    explicit WallClock(std::function<engine::Clock::TimePoint()> source) {
        engine::Clock::setSource(std::move(source));
    }
    ~WallClock() { engine::Clock::setSource({}); }
    WallClock(const WallClock&) = delete;
    WallClock& operator=(const WallClock&) = delete;
};

} // namespace gdtest
