// The engine's one seeded random generator, so a seed replays a game exactly.
#pragma once

#include <cstdint>

namespace engine {

namespace Random {
void seed(std::uint64_t seed);
// Integers: min inclusive, max exclusive; returns min when max <= min.
int range(int minInclusive, int maxExclusive);
// Floats: both ends inclusive; returns min when max <= min.
float range(float minInclusive, float maxInclusive);
float value(); // [0, 1]
} // namespace Random

} // namespace engine
