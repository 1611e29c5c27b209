// The interface's end-of-frame update: after the after-frame updates, elements that asked for it are called
// before, during and after the layout pass, so the frame is drawn laid out and scroll views see the result.
#pragma once

namespace Engine {
class Component;
}

namespace Engine::UI {

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

// A component that takes part in the end-of-frame update once it registers for it.
class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual void LayoutComplete() {}
    virtual void GraphicUpdateComplete() {}
};

class CanvasUpdateRegistry {
public:
    // Queues `element` (a component that is an ICanvasElement) for this frame's update; once per frame
    // however often it asks. Also makes sure the current world runs the update.
    static void RegisterCanvasElementForLayoutRebuild(Component& element);
    // Makes the current world run PerformUpdate every frame after its after-frame updates.
    static void Install();
    // The update: queued elements' Prelayout, the layout pass, their Layout and PostLayout, LayoutComplete.
    static void PerformUpdate();
};

}  // namespace Engine::UI
