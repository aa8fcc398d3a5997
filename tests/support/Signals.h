// Test signals made in code and measurements of rendered sound: sines, noise, the frequency of
// a signal, the level of one tone in it, its RMS. Mono samples in -1..1.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace gdtest {

// The sample rate of the test sounds and devices, per second.
constexpr int kSampleRate = 44100;

// `seconds` of a sine of `hz` at peak `amplitude`, mono.
inline std::vector<float> sine(double hz, double seconds, float amplitude = 0.4f, int sampleRate = kSampleRate) {
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate));
    return s;
}

// Deterministic noise in -amplitude..amplitude: every stretch of it is different, so a rendered
// stretch tells exactly where in the clip playback was.
inline std::vector<float> noise(double seconds, float amplitude = 0.4f) {
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * kSampleRate)));
    unsigned x = 12345u;
    for (float& v : s) {
        x = x * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f);
    }
    return s;
}

// Frequency from the first and last rising zero crossings (interpolated between samples).
inline double measuredFrequency(const std::vector<float>& s, int sampleRate = kSampleRate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            double t = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

// Peak amplitude of the `hz` component (Goertzel); exact for a whole number of cycles.
inline double toneLevel(const std::vector<float>& s, double hz, int sampleRate = kSampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * static_cast<double>(i));
        im -= s[i] * std::sin(w * static_cast<double>(i));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(s.size());
}

inline double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

} // namespace gdtest
