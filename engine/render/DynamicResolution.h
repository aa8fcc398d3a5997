// DynamicResolution: the fraction of the frame's size at which the camera passes are drawn, chosen
// from how long frames take. Over budget it drops at once by as much as the overrun asks (the cost
// of the 3D follows its area), never below the floor that keeps a bird readable; with room to
// spare it climbs back in small steps. The screen quads (text, buttons) always keep the frame's
// full size. One measurement a drawn frame:
//   - WorkTime: what the frame's work took (the desktop, where the program waits for the next
//     frame outside that time);
//   - FrameInterval: the time from one frame to the next (the browser, whose frames come with the
//     display's refresh and whose drawing happens elsewhere). Room to spare cannot be seen there,
//     so after a quiet while it tries a step up, and backs off for longer when that overruns.
#pragma once

namespace engine {

class DynamicResolution {
public:
    enum class Measure { WorkTime, FrameInterval };
    static constexpr double kDefaultBudgetMs = 1000.0 / 60.0;
    static constexpr float kStep = 0.05f;
    // The 3D keeps at least this many rows (or columns, on a tall screen): a bird at its launch,
    // 12 points across at full size, stays some 9 pixels or more.
    static constexpr int kFloorShortSide = 540;

    explicit DynamicResolution(Measure measure, double budgetMs = kDefaultBudgetMs);

    // The lowest scale for a frame of this size: kFloorShortSide over its shorter side, between
    // one half and one.
    static float floorFor(int width, int height);
    void setFloor(float floor);

    // Takes one frame's measurement (ms) and returns the scale for the next frames.
    float update(double frameMs);
    float scale() const { return scale_; }
    Measure measure() const { return measure_; }

private:
    Measure measure_;
    double budget_;
    float floor_ = 0.5f;
    float scale_ = 1.0f;
    double average_ = -1; // running mean of the measurements, ms
    int cooldown_ = 0;    // frames before the next change
    int quiet_ = 0;       // FrameInterval: frames on time since the last change
    int probeWait_ = 0;   // FrameInterval: quiet frames before a step up is tried
    int sinceProbe_ = -1; // FrameInterval: frames since a step up was tried, or -1
    bool lastWasHitch_ = false;
};

} // namespace engine
