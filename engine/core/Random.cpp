// The engine's seeded generator, one per engine; std::mt19937_64 with our own range mapping so the
// sequence is the same on every standard library.
#include "engine/core/Random.h"

#include <random>

#include "engine/core/Context.h"

namespace engine {

int RandomGenerator::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = gen_();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float RandomGenerator::range(float minInclusive, float maxInclusive) {
    if (!(maxInclusive > minInclusive)) return minInclusive;
    // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
    std::uint64_t r = gen_() % ((1ull << 24) + 1);
    float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    float v = minInclusive + (maxInclusive - minInclusive) * t;
    return v > maxInclusive ? maxInclusive : v;
}

float RandomGenerator::value() { return range(0.0f, 1.0f); }

namespace Random {

namespace {
// The current engine's generator, in its context (see Engine::Engine for where it starts).
RandomGenerator& gen() { return Context::current().get<RandomGenerator>(); }
} // namespace

void seed(std::uint64_t s) { gen().seed(s); }
int range(int minInclusive, int maxExclusive) { return gen().range(minInclusive, maxExclusive); }
float range(float minInclusive, float maxInclusive) { return gen().range(minInclusive, maxInclusive); }
float value() { return gen().value(); }

} // namespace Random
} // namespace engine
