// Game time as the frame loop advances it.
#pragma once

#include <cstdint>

namespace Engine {

class Time {
public:
    static double time();               // game time at the start of this frame
    static double unscaledTime();       // the same, not slowed or sped up by timeScale
    static double deltaTime();          // duration of the last frame
    static double unscaledDeltaTime();  // the same in real time, whatever the time scale
    static double fixedDeltaTime();     // 0.02
    static int64_t frameCount();        // frames begun so far
    static double realtimeSinceStartup();
    static double timeScale();
    static void SetTimeScale(double scale);
};

}  // namespace Engine
