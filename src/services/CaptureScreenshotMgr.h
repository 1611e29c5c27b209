// Screenshot capture: the screen as an RGB PNG in the shared storage's "Pictures" folder.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Task.h"

namespace Engine {
class GameObject;
}

// A plain class with one shared instance (main thread only, no lock). Each capture runs as a task on a
// scene object of its own, made for it and removed when the task ends.
class CaptureScreenshotMgr {
public:
    using Clock = std::function<std::tm()>;  // the local date and time, read once per stamp

    CaptureScreenshotMgr();
    static CaptureScreenshotMgr& Instance();

    // Starts a capture and returns at once. An empty name is "Screenshot_" + time stamp + ".png", moved to
    // the first free "_2", "_3", ... when that file exists; a given name replaces its file. A name that is
    // not a plain file name is refused (std::invalid_argument) before anything starts. Failures inside the
    // task (no storage root in P, no read-back, a write that fails) are logged by the task runner.
    void CaptureScreenshot(const std::string& name = "");

    void SetClock(Clock clock) { _clock = std::move(clock); }
    static std::tm LocalNow();

private:
    static Engine::Task Capture(Engine::Ref<Engine::GameObject> holder, std::string name, bool automatic);

    static std::unique_ptr<CaptureScreenshotMgr> _instance;
    Clock _clock;
};
