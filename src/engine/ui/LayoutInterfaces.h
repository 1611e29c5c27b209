// What the layout pass asks of components: sizes an element offers, controllers that place rectangles, and
// the small value types layout groups are described with.
#pragma once

namespace Engine::UI {

// Where children sit in a group's free space: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Insets from a rectangle's edges, in canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// A component that offers sizes to the layout of its parent. A negative size means "no opinion"; among the
// elements of one object the highest layoutPriority with an opinion decides, the largest value among equals.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called children first, before the sizes are read: horizontal, then (after the horizontal placement)
    // vertical, so heights may depend on widths.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

// A component that places rectangles: called parents first, widths before heights.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller of its own rectangle (a fitter): runs before the other controllers of its object.
class ILayoutSelfController : public ILayoutController {};

// A controller of its children's rectangles: a change below it lays out from it.
class ILayoutGroup : public ILayoutController {};

// An element its parent's group may leave out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace Engine::UI
