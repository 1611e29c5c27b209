// The layout pass: rectangles marked since the last frame are laid out once, before the frame is drawn.
#pragma once

#include <cstdint>

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutGroup;
class Text;

class LayoutRebuilder {
public:
    // Marks the layout that `rect` belongs to: from it up through every parent carrying an enabled layout
    // group, the topmost is laid out (a change inside a group changes the group's needs, and so its
    // parent group's). A rect with no controller of its own and no group above is left alone.
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Lays out the layout below `layoutRoot` now: sizes children first, then places parents first, widths
    // before heights.
    static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);
    // Lays out what was marked, once each (groups whose size or children changed count as marked).
    static void RebuildPending();
    static bool IsRebuildingLayout();
    // Layout roots laid out so far (by the pass and by ForceRebuildLayoutImmediate): what tests count.
    static int64_t rebuildCount();

    // The enabled groups the pass watches for changes in size or children.
    static void Watch(LayoutGroup& group);
    static void Unwatch(LayoutGroup& group);
    // The enabled texts the pass asks for changes of their words, size or style (Text::TakeLayoutChange).
    static void Watch(Text& text);
    static void Unwatch(Text& text);
};

}  // namespace Engine::UI
