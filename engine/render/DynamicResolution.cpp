// Dynamic resolution: the scale of the camera passes from measured frame times.
#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kSmoothing = 0.2;    // weight of the newest measurement in the running mean
constexpr int kCooldownDown = 10;     // frames after a drop before the next change
constexpr int kCooldownUp = 30;       // frames after a step up
constexpr double kOverWork = 0.92;    // WorkTime: over budget above this share of it
constexpr double kRoomWork = 0.55;    // WorkTime: room for a step up below this share
constexpr double kTargetWork = 0.8;   // WorkTime: what a drop aims at
constexpr double kLateInterval = 1.2; // FrameInterval: frames this much apart are late
constexpr double kOnTimeInterval = 1.1;
constexpr int kFirstProbeWait = 180; // FrameInterval: quiet frames before the first step up
constexpr int kMaxProbeWait = 3600;
constexpr int kProbeWindow = 60; // frames a step up must stay on time
constexpr double kHitch = 3.0;   // a frame this many budgets long, alone, is a hitch
} // namespace

DynamicResolution::DynamicResolution(Measure measure, double budgetMs)
    : measure_(measure), budget_(budgetMs > 0 ? budgetMs : kDefaultBudgetMs), probeWait_(kFirstProbeWait) {}

float DynamicResolution::floorFor(int width, int height) {
    const int shortSide = std::max(1, std::min(width, height));
    return std::clamp(static_cast<float>(kFloorShortSide) / static_cast<float>(shortSide), 0.5f, 1.0f);
}

void DynamicResolution::setFloor(float floor) {
    floor_ = std::clamp(floor, 0.1f, 1.0f);
    scale_ = std::max(scale_, floor_);
}

float DynamicResolution::update(double frameMs) {
    if (!(frameMs >= 0) || !std::isfinite(frameMs)) return scale_;
    // A lone frame far over budget is a hitch (a scene loading, pictures uploaded), not what
    // frames cost: it counts only when the next one is as slow.
    const bool hitch = frameMs > budget_ * kHitch;
    if (hitch && !lastWasHitch_) {
        lastWasHitch_ = true;
        return scale_;
    }
    lastWasHitch_ = hitch;
    average_ = average_ < 0 ? frameMs : average_ + kSmoothing * (frameMs - average_);
    if (cooldown_ > 0) {
        --cooldown_;
        return scale_;
    }
    const float before = scale_;
    auto dropFor = [&](double target) {
        // The cost of the passes goes with their area: scale by the root of the overrun.
        const float next = scale_ * static_cast<float>(std::sqrt(target / average_));
        scale_ = std::clamp(std::min(next, scale_ - kStep), floor_, 1.0f);
    };
    if (measure_ == Measure::WorkTime) {
        if (average_ > budget_ * kOverWork && scale_ > floor_) {
            dropFor(budget_ * kTargetWork);
            cooldown_ = kCooldownDown;
        } else if (average_ < budget_ * kRoomWork && scale_ < 1.0f) {
            scale_ = std::min(1.0f, scale_ + kStep);
            cooldown_ = kCooldownUp;
        }
    } else {
        const bool late = average_ > budget_ * kLateInterval;
        if (sinceProbe_ >= 0) ++sinceProbe_;
        if (late && scale_ > floor_) {
            if (sinceProbe_ >= 0 && sinceProbe_ <= kProbeWindow) probeWait_ = std::min(kMaxProbeWait, probeWait_ * 2);
            sinceProbe_ = -1;
            dropFor(budget_);
            cooldown_ = kCooldownDown;
            quiet_ = 0;
        } else if (average_ < budget_ * kOnTimeInterval) {
            if (sinceProbe_ > kProbeWindow) sinceProbe_ = -1; // the step up held
            if (++quiet_ >= probeWait_ && scale_ < 1.0f) {
                scale_ = std::min(1.0f, scale_ + kStep);
                sinceProbe_ = 0;
                quiet_ = 0;
                cooldown_ = kCooldownUp / 3;
            }
        }
    }
    // The mean was of frames at the old scale: expect the new one's.
    if (scale_ != before) average_ *= static_cast<double>(scale_ * scale_) / (before * before);
    return scale_;
}

} // namespace engine
