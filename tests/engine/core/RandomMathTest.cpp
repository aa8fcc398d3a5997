// The seeded random ranges and the left-handed rotation conventions.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

// The range is half-open, so range(0, 5) can give 0 to 4. With 2000 draws the chance of missing
// one of the five values is negligible, which lets the set size check that each one turns up.
TEST(Random, IntegerRangeExcludesTheUpperBound) {
    Random::seed(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed range gives back its first argument: range(3, 3) is 3 and range(4, 2)
    // is 4. A range one wide, such as -2 to -1, has -2 as its sole value.
    EXPECT_EQ(Random::range(3, 3), 3);
    EXPECT_EQ(Random::range(4, 2), 4);
    EXPECT_EQ(Random::range(-2, -1), -2);
}

TEST(Random, FloatRangeIncludesBothBounds) {
    Random::seed(2);
    // The extremes start swapped, so the first draw already replaces them or equals them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // An exact 0 or 1 is too rare to demand. About 200 of the 200000 draws should fall within
    // 0.001 of each end.
    EXPECT_LT(lo, 1e-3f);
    EXPECT_GT(hi, 1.0f - 1e-3f);
    EXPECT_EQ(Random::range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [] {
        std::vector<float> v;
        // Mixing the float and int overloads makes both of them answer to the seed.
        for (int i = 0; i < 50; ++i) v.push_back(Random::range(-10.0f, 10.0f) + Random::range(0, 100));
        return v;
    };
    Random::seed(42);
    auto a = draw();
    // Without this second seed the next draw would carry on from where the first fifty left off.
    Random::seed(42);
    EXPECT_EQ(a, draw());
}

namespace {
void expectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Rotation, LeftHandedConventions) {
    // A positive turn about +x points forward down; about +y turns forward to the right.
    expectNear(Quaternion::euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::euler(0, 0, 90) * Vector3::right(), Vector3::up());
    // Applied z, then x, then y.
    Quaternion combined = Quaternion::euler(30, 40, 50);
    Quaternion stepwise = Quaternion::angleAxis(40, Vector3::up()) * Quaternion::angleAxis(30, Vector3::right()) *
                          Quaternion::angleAxis(50, Vector3::forward());
    // Unequal components make a swapped axis or a wrong order show up in the result.
    expectNear(combined * Vector3{1, 2, 3}, stepwise * Vector3{1, 2, 3});
}

TEST(Rotation, EulerAnglesRoundTrip) {
    // At an x of 90 or -90 the y and z turns share an axis, so many angle triples describe one
    // rotation. The last case starts outside the range of a single half turn.
    const Vector3 cases[] = {{0, 0, 0},   {10, 20, 30}, {-45, 170, 5},  {89, 0, 0},
                             {90, 30, 0}, {-90, 10, 0}, {300, 200, 100}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::euler(e);
        Quaternion back = Quaternion::euler(q.eulerAngles());
        // The recovered angles may differ from the input, so what is compared is their effect on
        // the three axes.
        for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) expectNear(q * v, back * v, 1e-3f);
    }
}

TEST(Rotation, LookRotationPointsForwardAtTheTarget) {
    // The last two directions are straight up and almost straight down, where an up vector gives
    // little or no help in choosing the sideways axis.
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0.001f}};
    for (Vector3 d : dirs) expectNear(Quaternion::lookRotation(d) * Vector3::forward(), d.normalized(), 1e-4f);
}

TEST(Matrix, InverseAndPerspective) {
    Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(10, 20, 30), {2, 2, 2});
    expectNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4({4, 5, 6})), {4, 5, 6}, 1e-4f);
    Matrix4x4 p = Matrix4x4::perspective(60, 16.0f / 9.0f, 0.3f, 1000);
    // Depth runs from -1 at the near plane, 0.3, to 1 at the far plane, 1000, with positive z in
    // front.
    EXPECT_NEAR(p.multiplyPoint({0, 0, 0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.multiplyPoint({0, 0, 1000}).z, 1.0f, 1e-3f);
}

TEST(Approximately, RelativeAndTinyTolerance) {
    EXPECT_TRUE(approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.00001f));
    // A purely relative tolerance shrinks to nothing at zero, so a tiny absolute one takes over:
    // 1e-40 passes and 1e-30 does not.
    EXPECT_TRUE(approximately(0.0f, 1e-40f));
    EXPECT_FALSE(approximately(0.0f, 1e-30f));
}
