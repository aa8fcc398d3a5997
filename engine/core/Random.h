// The engine's seeded random generator, so a seed replays a game exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A generator of its own with the same mapping as Random, for players and tools that must not
// draw from the engine's generator (so that the game's sequence does not depend on them).
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0x5eed) : gen_(seed) {}
    void seed(std::uint64_t seed) { gen_.seed(seed); }
    // Integers: min inclusive, max exclusive; returns min when max <= min.
    int range(int minInclusive, int maxExclusive);
    // Floats: both ends inclusive; returns min when max <= min.
    float range(float minInclusive, float maxInclusive);
    float value(); // [0, 1]

private:
    std::mt19937_64 gen_;
};

// The current engine's generator (each engine has its own, in its context; without an engine,
// the process's). A new engine starts from where the generator of the engine or process that
// made it stands, so a seed set before the engine exists holds for it.
namespace Random {
void seed(std::uint64_t seed);
// Integers: min inclusive, max exclusive; returns min when max <= min.
int range(int minInclusive, int maxExclusive);
// Floats: both ends inclusive; returns min when max <= min.
float range(float minInclusive, float maxInclusive);
float value(); // [0, 1]
} // namespace Random

} // namespace engine
