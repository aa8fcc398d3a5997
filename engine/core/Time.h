// Time, date and application services of the running engine. All read the current Engine;
// the real clock is whatever frame times the loop (or a test) feeds it.
#pragma once

#include <chrono>
#include <functional>

namespace engine {

namespace Time {
float deltaTime();            // min(real frame time * timeScale, maximumDeltaTime), seconds
float unscaledDeltaTime();    // the real frame time
float time();                 // game clock: sum of deltaTime
float realtimeSinceStartup(); // sum of real frame times
float fixedDeltaTime();       // physics step of game time (0.02 s)
int frameCount();             // frames begun since start, the current one included
float timeScale();
void setTimeScale(float scale);
float maximumDeltaTime();
void setMaximumDeltaTime(float seconds);
} // namespace Time

namespace Application {
// -1 means "as the platform likes" (vsync or 60). The desktop program paces frames to this rate,
// and to at most 60 a second in any case.
int targetFrameRate();
void setTargetFrameRate(int fps);
// Asks the program to end after the current frame.
void quit();
bool quitRequested();
// Whether the current engine carries on the launch of an engine before it (the program plays a
// game of online play on a fresh engine in the same window): what a launch does once, such as the
// analytics' start-up and the read of the server document, is not done again.
bool continuesLaunch();
void setContinuesLaunch(bool continues);
} // namespace Application

// Wall-clock date and time of day; tests replace the source.
namespace Clock {
using TimePoint = std::chrono::system_clock::time_point;
TimePoint now();
void setSource(std::function<TimePoint()> source); // empty restores the system clock
} // namespace Clock

} // namespace engine
