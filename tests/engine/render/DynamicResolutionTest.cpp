// Dynamic resolution: the scale of the camera passes from the frames' times, fed as the render
// system feeds them (one measurement a drawn frame), on the desktop (work time) and in the
// browser (time between frames); and the floor that keeps a bird readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/render/DynamicResolution.h"

using namespace engine;

namespace {

constexpr double kBudget = DynamicResolution::kDefaultBudgetMs;

// Feeds `frames` measurements of `ms`; the lowest and highest scale seen.
struct Seen {
    float lowest = 1, highest = 0, last = 1;
};
Seen feed(DynamicResolution& d, double ms, int frames) {
    Seen r;
    for (int i = 0; i < frames; ++i) {
        r.last = d.update(ms);
        r.lowest = std::min(r.lowest, r.last);
        r.highest = std::max(r.highest, r.last);
    }
    return r;
}

// A controller that may go down to half size.
DynamicResolution withHalfFloor(DynamicResolution::Measure measure) {
    DynamicResolution d(measure);
    d.setFloor(0.5f);
    return d;
}

TEST(DynamicResolution, TheFloorKeepsFiveHundredAndFortyRowsBetweenHalfAndFull) {
    struct Case {
        int w, h;
        float floor;
    };
    for (const Case& c : {Case{1280, 720, 0.75f}, Case{2400, 1080, 0.5f}, Case{780, 1688, 540.0f / 780.0f},
                          Case{640, 480, 1.0f}, Case{3840, 2160, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FLOAT_EQ(DynamicResolution::floorFor(c.w, c.h), c.floor);
    }
}

// Desktop: late frames bring the scale down at once, no lower than the floor; quick ones bring it
// back up step by step; frames in between leave it.
TEST(DynamicResolution, WorkTimeDropsWhenLateAndClimbsBackWithRoomToSpare) {
    DynamicResolution d = withHalfFloor(DynamicResolution::Measure::WorkTime);
    EXPECT_EQ(feed(d, kBudget * 0.7, 200).lowest, 1.0f) << "on time with a margin: full size";
    Seen late = feed(d, kBudget * 2.5, 200);
    EXPECT_EQ(late.last, 0.5f) << "far over budget: down to the floor";
    EXPECT_GE(late.lowest, 0.5f);
    DynamicResolution d2 = withHalfFloor(DynamicResolution::Measure::WorkTime);
    EXPECT_LT(feed(d2, kBudget * 1.3, 30).last, 0.95f) << "a first drop within a few frames";
    Seen quick = feed(d, kBudget * 0.3, 2000);
    EXPECT_EQ(quick.last, 1.0f) << "room to spare: back to full size";
    EXPECT_LE(quick.highest, 1.0f);
    DynamicResolution d3 = withHalfFloor(DynamicResolution::Measure::WorkTime);
    feed(d3, kBudget * 2.5, 100);
    const float held = feed(d3, kBudget * 0.75, 500).last;
    EXPECT_EQ(feed(d3, kBudget * 0.75, 500).lowest, held) << "neither late nor quick: the scale holds";
}

// Browser: frames on the display's beat leave it at full size; late ones bring it down; after a
// quiet while it tries a step up, and when that runs late it goes back and waits longer.
TEST(DynamicResolution, FrameIntervalProbesUpAfterAQuietWhileAndBacksOffWhenThatRunsLate) {
    DynamicResolution d = withHalfFloor(DynamicResolution::Measure::FrameInterval);
    EXPECT_EQ(feed(d, kBudget, 600).lowest, 1.0f) << "every frame on the beat";
    EXPECT_LT(feed(d, kBudget * 2, 60).last, 1.0f) << "every other beat missed";
    const float dropped = d.scale();
    // On the beat again: a step up after the quiet while.
    Seen quiet = feed(d, kBudget, 400);
    EXPECT_GT(quiet.last, dropped);
    // Each step up that runs late is taken back, and the next try waits longer.
    auto framesToNextProbe = [&] {
        feed(d, kBudget * 2, 20); // the try runs late: back down
        const float base = d.scale();
        for (int i = 1; i < 10000; ++i)
            if (d.update(kBudget) > base) return i;
        return 10000;
    };
    const int first = framesToNextProbe();
    const int second = framesToNextProbe();
    EXPECT_GT(second, first);
    EXPECT_GE(d.scale(), 0.5f);
}

// One long frame (a scene loading) changes nothing; frames that stay that long do.
TEST(DynamicResolution, ALoneHitchIsNotTakenForTheFramesCost) {
    DynamicResolution d = withHalfFloor(DynamicResolution::Measure::WorkTime);
    for (int i = 0; i < 20; ++i) {
        d.update(kBudget * 20);
        feed(d, kBudget * 0.7, 30);
    }
    EXPECT_EQ(d.scale(), 1.0f);
    EXPECT_LT(feed(d, kBudget * 20, 20).last, 1.0f);
}

TEST(DynamicResolution, MeasurementsThatAreNotTimesAreIgnored) {
    DynamicResolution d(DynamicResolution::Measure::WorkTime);
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(d.update(bad), 1.0f);
}

} // namespace
