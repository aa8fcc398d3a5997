// Static time, application and clock services over the current engine.
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace Time {
float deltaTime() { return Engine::current().timeState().deltaTime; }
float unscaledDeltaTime() { return Engine::current().timeState().unscaledDeltaTime; }
float time() { return Engine::current().timeState().time; }
float realtimeSinceStartup() { return Engine::current().timeState().realtime; }
float fixedDeltaTime() { return Engine::current().timeState().fixedDeltaTime; }
int frameCount() { return Engine::current().timeState().frameCount; }
float timeScale() { return Engine::current().timeState().timeScale; }
// A negative, NaN or infinite scale turns into 1, normal speed, and the previous scale is not
// kept. 0 is accepted.
void setTimeScale(float s) { Engine::current().timeState().timeScale = (std::isfinite(s) && s >= 0) ? s : 1.0f; }
float maximumDeltaTime() { return Engine::current().timeState().maximumDeltaTime; }
void setMaximumDeltaTime(float s) {
    // Unlike setTimeScale, a refused value changes nothing, so the former limit stays. 0 is
    // refused here too.
    if (std::isfinite(s) && s > 0) Engine::current().timeState().maximumDeltaTime = s;
}
} // namespace Time

namespace Application {
int targetFrameRate() { return Engine::current().timeState().targetFrameRate; }
void setTargetFrameRate(int fps) { Engine::current().timeState().targetFrameRate = fps; }
void quit() { Engine::current().timeState().quitRequested = true; }
bool quitRequested() { return Engine::current().timeState().quitRequested; }
// Testing hasCurrent() first lets this be asked while no engine is current, and the answer is then
// false.
bool continuesLaunch() { return Engine::hasCurrent() && Engine::current().timeState().continuesLaunch; }
void setContinuesLaunch(bool continues) { Engine::current().timeState().continuesLaunch = continues; }
} // namespace Application

namespace Clock {
namespace {
std::function<TimePoint()>& source() {
    // A function-local static is built on first use, and there is one for the whole process, not
    // one per engine: a replaced source stays in force when the current engine changes.
    static std::function<TimePoint()> s;
    return s;
}
} // namespace
// An empty std::function tests false, and calling one would throw, so this test is what selects
// the system clock.
TimePoint now() { return source() ? source()() : std::chrono::system_clock::now(); }
void setSource(std::function<TimePoint()> s) { source() = std::move(s); }
} // namespace Clock

} // namespace engine
