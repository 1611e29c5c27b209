// Time reads the current world's clock.
#include "engine/Time.h"

#include <chrono>

#include "engine/World.h"

namespace Engine {
namespace {
// Set during static initialization, so real time counts from program load and does not depend on a
// world.
const auto g_start = std::chrono::steady_clock::now();
}
double Time::time() {
    return World::HasCurrent() ? World::Current().time : 0;
}
double Time::deltaTime() {
    return World::HasCurrent() ? World::Current().deltaTime : 0;
}
double Time::unscaledDeltaTime() {
    return World::HasCurrent() ? World::Current().unscaledDeltaTime : 0;
}
double Time::fixedDeltaTime() {
    // A constant of the World class, so it needs no current world.
    return World::FixedDeltaTime;
}
int64_t Time::frameCount() {
    return World::HasCurrent() ? World::Current().frameCount : 0;
}
double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}
double Time::unscaledTime() {
    return World::HasCurrent() ? World::Current().unscaledTime : 0;
}
double Time::timeScale() {
    // Without a world the scale is 1, the neutral factor, where the clocks read 0.
    return World::HasCurrent() ? World::Current().timeScale : 1;
}
void Time::SetTimeScale(double scale) {
    // The scale is stored in the world as given, with no clamping; without a current world the
    // call does nothing.
    if (World::HasCurrent()) World::Current().timeScale = scale;
}
}  // namespace Engine
