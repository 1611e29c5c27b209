// Layout groups, the fitter and the layout pass: where children land for a table of groups (zero-size
// parents, zero cells and a constraint count of 0 among them), and that a frame lays out only what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A child's box in its parent, measured from the parent's left and top edges.
struct Box {
    // Offsets grow rightwards and downwards, so a larger top means lower on the screen. The
    // expected boxes in the tables use the same convention.
    float left, top, width, height;
};

// LayoutRect is given a parent rectangle starting at 0, 0 and answers with y measured upwards from
// the bottom, so the top offset is the parent's height less the child's upper edge. In a parent
// 100 high, a child at y = 40 that is 30 high gets top = 100 - (40 + 30) = 30.
Box BoxIn(const RectTransform& parent, const RectTransform& child) {
    Vector2 size = RectSizeOf(parent);
    Rect r = LayoutRect({0, 0, size.x, size.y}, child);
    return {r.x, size.y - (r.y + r.height), r.width, r.height};
}

// Children and expected boxes are matched by index, so the vector must hold them in the order of
// the table. The name goes into each failure message, because the table cases all fail on the same
// source lines.
void ExpectBoxes(const char* name, const RectTransform& parent, const std::vector<RectTransform*>& children,
                 const std::vector<Box>& expected) {
    // A fatal assertion ends this helper but not the test that called it. It keeps the loop from
    // indexing past the end of expected, and the caller goes on with its next case.
    ASSERT_EQ(children.size(), expected.size()) << name;
    for (size_t i = 0; i < children.size(); ++i) {
        Box got = BoxIn(parent, *children[i]);
        SCOPED_TRACE(std::string(name) + ", child " + std::to_string(i));
        // Checked apart from the positions, so that a division by zero in a degenerate case shows
        // up as a non-finite value and not just as a wrong coordinate.
        for (float v : {got.left, got.top, got.width, got.height}) EXPECT_TRUE(std::isfinite(v));
        // The tolerance absorbs float rounding, which matters for widths such as 100 + 70/3 that
        // have no exact float value.
        EXPECT_NEAR(got.left, expected[i].left, 1e-3);
        EXPECT_NEAR(got.top, expected[i].top, 1e-3);
        EXPECT_NEAR(got.width, expected[i].width, 1e-3);
        EXPECT_NEAR(got.height, expected[i].height, 1e-3);
    }
}

// A root rectangle of a given size holding the group, and children sized by sizeDelta or by a layout
// element's preferred size.
struct ChildSetup {
    // Used as the child's size where the group does not control sizes. Where it does, the layout
    // element's values decide.
    Vector2 sizeDelta{0, 0};
    // A negative value means not set, while 0 is a real size and is enough to give the child a
    // layout element.
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
    bool ignore = false, inactive = false;
};

// Make is meant to be called once per Fixture, since it appends to children without clearing it.
// The caller adds the group component under test to parent afterwards. The world is a member so
// that it exists before Make creates the first object.
struct Fixture {
    World world;
    GameObject* parent = nullptr;
    // Ignored and inactive children exist under parent but are left out here, so index i in this
    // list is index i in the expected boxes.
    std::vector<RectTransform*> children;  // those expected to be laid out, in order

    // Builds the parent at the given size, then one child for each setup in order, and returns the
    // parent's rectangle for the rebuild and the comparison.
    RectTransform& Make(Vector2 size, const std::vector<ChildSetup>& setups) {
        parent = &GameObject::Create("Group", nullptr, true);
        parent->rectTransform()->SetSizeDelta(size);
        int i = 0;
        for (const ChildSetup& setup : setups) {
            GameObject& child = GameObject::Create("Child" + std::to_string(i++), parent, true);
            child.rectTransform()->SetSizeDelta(setup.sizeDelta);
            // A child with nothing set gets no LayoutElement at all, so such cases also cover
            // children that offer no layout sizes of their own.
            if (setup.minWidth >= 0 || setup.minHeight >= 0 || setup.preferredWidth >= 0 ||
                setup.preferredHeight >= 0 || setup.ignore) {
                auto& element = child.AddComponent<LayoutElement>();
                // Unset values are passed on as -1, which is also what a LayoutElement reports for
                // a size nobody gave it, so no setter needs a condition.
                element.SetMinWidth(setup.minWidth);
                element.SetMinHeight(setup.minHeight);
                element.SetPreferredWidth(setup.preferredWidth);
                element.SetPreferredHeight(setup.preferredHeight);
                element.SetIgnoreLayout(setup.ignore);
            }
            if (setup.inactive) child.SetActive(false);
            // The same two flags that take a child out of the layout keep it off the list. Were
            // they to differ, the size check in ExpectBoxes would fail or the boxes would shift by
            // one.
            if (!setup.ignore && !setup.inactive) children.push_back(child.rectTransform());
        }
        return *parent->rectTransform();
    }
};

// The rows of the table are filled by position, so the order of these members matters, above all
// for the three neighbouring bools, where a swap would still compile.
struct LineCase {
    const char* name;
    bool vertical;
    Vector2 parentSize;
    // Listed as left, right, top, bottom.
    RectOffset padding;
    float spacing;
    TextAnchor alignment;
    // Control and expand are each applied to both width and height, so a case cannot switch them
    // for one axis alone.
    bool control, expand, reverse;
    std::vector<ChildSetup> children;
    std::vector<Box> expected;
};

// The first row has 400 - 20 padding - 10 spacing = 370 for its children. They prefer 300
// together, so a surplus of 70 is split three ways.
const float kThird = 70.0f / 3;

// Worked numbers: the centred row needs 50 + 10 + 60 = 120 of 300, so it starts at 180 / 2 = 90.
// The lower right row ends at 200 - 5 = 195 and needs 70, so it starts at 125. The short column
// has 70, between a minimum of 40 and a preferred 100, so each child gets half of its range: 20 +
// 0.5 * 30 = 35. The reversed column puts its last child at the top.
const std::vector<LineCase> kLineCases = {
    {"row: controlled and expanded share the surplus",
     false,
     {400, 50},
     {10, 10, 10, 10},
     5,
     TextAnchor::UpperLeft,
     true,
     true,
     false,
     {{.preferredWidth = 100}, {.preferredWidth = 100}, {.preferredWidth = 100}},
     {{10, 10, 100 + kThird, 30},
      {15 + 100 + kThird, 10, 100 + kThird, 30},
      {20 + 2 * (100 + kThird), 10, 100 + kThird, 30}}},
    {"row: own sizes, centred",
     false,
     {300, 100},
     {},
     10,
     TextAnchor::MiddleCenter,
     false,
     false,
     false,
     {{.sizeDelta = {50, 20}}, {.sizeDelta = {60, 30}}},
     {{90, 40, 50, 20}, {150, 35, 60, 30}}},
    {"row: lower right, ignored and inactive children left out",
     false,
     {200, 100},
     {0, 5, 0, 5},
     0,
     TextAnchor::LowerRight,
     false,
     false,
     false,
     {{.sizeDelta = {40, 10}},
      {.sizeDelta = {99, 99}, .ignore = true},
      {.sizeDelta = {99, 99}, .inactive = true},
      {.sizeDelta = {30, 20}}},
     {{125, 85, 40, 10}, {165, 75, 30, 20}}},
    {"column: between minimum and preferred when short of room",
     true,
     {80, 70},
     {},
     0,
     TextAnchor::UpperLeft,
     true,
     false,
     false,
     {{.minHeight = 20, .preferredWidth = 50, .preferredHeight = 50},
      {.minHeight = 20, .preferredWidth = 50, .preferredHeight = 50}},
     {{0, 0, 50, 35}, {0, 35, 50, 35}}},
    {"column: reversed",
     true,
     {100, 100},
     {},
     0,
     TextAnchor::UpperLeft,
     false,
     false,
     true,
     {{.sizeDelta = {10, 30}}, {.sizeDelta = {20, 30}}},
     {{0, 30, 10, 30}, {0, 0, 20, 30}}},
    {"zero-size parent: children shrink to their minimum, no NaN",
     false,
     {0, 0},
     {},
     0,
     TextAnchor::MiddleCenter,
     true,
     true,
     false,
     {{.preferredWidth = 10, .preferredHeight = 10}, {.preferredWidth = 10, .preferredHeight = 10}},
     {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"no children", false, {100, 100}, {1, 2, 3, 4}, 10, TextAnchor::UpperLeft, true, true, false, {}, {}},
};

// Each case gets its own Fixture and so its own World, which keeps objects of one case out of the
// next.
TEST(HorizontalAndVerticalLayoutGroup, PlaceTheirChildren) {
    for (const LineCase& c : kLineCases) {
        Fixture f;
        RectTransform& parent = f.Make(c.parentSize, c.children);
        // The two branches make pointers to different classes, and the conditional operator needs
        // a common type. Casting one to the shared base lets the other convert to it by itself.
        HorizontalOrVerticalLayoutGroup* group = c.vertical
                                                     ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                                                           &f.parent->AddComponent<VerticalLayoutGroup>())
                                                     : &f.parent->AddComponent<HorizontalLayoutGroup>();
        group->SetPadding(c.padding);
        group->SetSpacing(c.spacing);
        group->SetChildAlignment(c.alignment);
        group->SetChildControlWidth(c.control);
        group->SetChildControlHeight(c.control);
        group->SetChildForceExpandWidth(c.expand);
        group->SetChildForceExpandHeight(c.expand);
        group->SetReverseArrangement(c.reverse);
        // Lays out at once without stepping the world, so every setting and child has to be in
        // place before this call.
        LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
        ExpectBoxes(c.name, parent, f.children, c.expected);
    }
}

// Checks what the group reports upwards, not where it puts its children. The parent is 0 by 0 to
// show that the offered sizes come from the children, padding and spacing and not from the room at
// hand.
TEST(HorizontalLayoutGroup, OffersItsChildrenSizesToItsParent) {
    Fixture f;
    RectTransform& parent = f.Make({0, 0}, {{.minWidth = 10, .preferredWidth = 40, .preferredHeight = 25},
                                            {.minWidth = 5, .preferredWidth = 60, .preferredHeight = 15}});
    auto& group = f.parent->AddComponent<HorizontalLayoutGroup>();
    group.SetPadding({1, 2, 3, 4});
    group.SetSpacing(7);
    LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    // Along the row the children add up, with one spacing between two children and the left and
    // right padding: 25 here.
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(parent), 1 + 10 + 7 + 5 + 2);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(parent), 1 + 40 + 7 + 60 + 2);
    // Across the row the tallest child counts, not the sum: 25 and not 25 + 15, plus 3 above and 4
    // below.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(parent), 3 + 25 + 4);
    // Neither child sets a flexible width. The 2 comes from the group's force-expand setting,
    // which this test leaves at its default.
    EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(parent), 2);  // each child expanded: 1 + 1
}

// The children of a grid case need no sizes, since the cell size decides them, so a count is
// enough.
struct GridCase {
    const char* name;
    Vector2 parentSize;
    Vector2 cellSize, spacing;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Constraint constraint;
    // Plays no part under Flexible: the zero-size parent case passes 2 and still expects one
    // column.
    int constraintCount;
    int children;
    std::vector<Box> expected;
};

using Corner = GridLayoutGroup::Corner;
using GAxis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;

// Worked numbers: with two flexible columns, (250 + 10) / (100 + 10) is 2.36, rounded down to 2,
// and the third row at 220 runs past the 250 high parent. From the lower right, the three columns
// take 300 of 400 and stay at the left, so the first cell is at 200; the fourth wraps to the row
// above. Filled down first, the third cell opens a second column. With zero cells and zero spacing
// a column takes no width, so a column count cannot come from dividing by it.
const std::vector<GridCase> kGridCases = {
    {"flexible: two columns fit",
     {250, 250},
     {100, 100},
     {10, 10},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::Flexible,
     2,
     5,
     {{0, 0, 100, 100}, {110, 0, 100, 100}, {0, 110, 100, 100}, {110, 110, 100, 100}, {0, 220, 100, 100}}},
    {"three fixed columns from the lower right",
     {400, 300},
     {100, 50},
     {0, 0},
     Corner::LowerRight,
     GAxis::Horizontal,
     Constraint::FixedColumnCount,
     3,
     4,
     {{200, 50, 100, 50}, {100, 50, 100, 50}, {0, 50, 100, 50}, {200, 0, 100, 50}}},
    {"two fixed rows filled down first",
     {100, 100},
     {10, 10},
     {0, 0},
     Corner::UpperLeft,
     GAxis::Vertical,
     Constraint::FixedRowCount,
     2,
     3,
     {{0, 0, 10, 10}, {0, 10, 10, 10}, {10, 0, 10, 10}}},
    {"constraint count 0 counts as one column",
     {100, 300},
     {100, 50},
     {0, 0},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::FixedColumnCount,
     0,
     3,
     {{0, 0, 100, 50}, {0, 50, 100, 50}, {0, 100, 100, 50}}},
    {"constraint count 0 counts as one row",
     {300, 100},
     {50, 50},
     {0, 0},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::FixedRowCount,
     0,
     2,
     {{0, 0, 50, 50}, {50, 0, 50, 50}}},
    {"zero cells",
     {100, 100},
     {0, 0},
     {0, 0},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::Flexible,
     2,
     3,
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"zero-size parent: one column",
     {0, 0},
     {100, 40},
     {5, 5},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::Flexible,
     2,
     2,
     {{0, 0, 100, 40}, {0, 45, 100, 40}}},
    {"no children",
     {100, 100},
     {10, 10},
     {0, 0},
     Corner::UpperLeft,
     GAxis::Horizontal,
     Constraint::Flexible,
     2,
     0,
     {}},
};

TEST(GridLayoutGroup, PlacesCells) {
    for (const GridCase& c : kGridCases) {
        Fixture f;
        RectTransform& parent =
            f.Make(c.parentSize, std::vector<ChildSetup>(static_cast<size_t>(c.children)));
        auto& grid = f.parent->AddComponent<GridLayoutGroup>();
        grid.SetCellSize(c.cellSize);
        grid.SetSpacing(c.spacing);
        grid.SetStartCorner(c.corner);
        grid.SetStartAxis(c.axis);
        grid.SetConstraint(c.constraint);
        grid.SetConstraintCount(c.constraintCount);
        LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
        ExpectBoxes(c.name, parent, f.children, c.expected);
        // The offered sizes are checked as well as the boxes, because a parent group or a fitter
        // would carry a non-finite value further.
        EXPECT_TRUE(std::isfinite(LayoutUtility::GetPreferredWidth(parent))) << c.name;
        EXPECT_TRUE(std::isfinite(LayoutUtility::GetPreferredHeight(parent))) << c.name;
    }
}

// The expected size is that of the rectangle itself, which equals its sizeDelta only while the
// anchors are not stretched.
struct FitCase {
    const char* name;
    ContentSizeFitter::FitMode horizontal, vertical;
    bool stretchedInParent;
    Vector2 expectedSize;
};

// The preferred height is 3 * 40 + 2 * 10 + 5 + 5 = 150 and the minimum is 3 * 10 + 2 * 10 + 5 + 5
// = 60. An axis left unconstrained keeps the 77 or 88 set below.
TEST(ContentSizeFitter, SizesItsRectangleToWhatItHolds) {
    using Fit = ContentSizeFitter::FitMode;
    // A column of three children 40 high (minimum 10), spacing 10, padding 5 above and below, widths 30.
    const FitCase cases[] = {
        {"preferred height", Fit::Unconstrained, Fit::PreferredSize, false, {77, 150}},
        {"minimum height", Fit::Unconstrained, Fit::MinSize, false, {77, 60}},
        {"preferred both, stretched anchors", Fit::PreferredSize, Fit::PreferredSize, true, {30, 150}},
        {"unconstrained keeps its size", Fit::Unconstrained, Fit::Unconstrained, false, {77, 88}},
    };
    for (const FitCase& c : cases) {
        World world;
        GameObject& holder = GameObject::Create("Holder", nullptr, true);
        holder.rectTransform()->SetSizeDelta({300, 200});
        GameObject& content = GameObject::Create("Content", &holder, true);
        RectTransform& rect = *content.rectTransform();
        rect.SetSizeDelta({77, 88});
        // With anchors on the holder's corners and a sizeDelta of 0 the rectangle starts at the
        // holder's 300 by 200. To reach 30 by 150 the fitter has to allow for that span, and
        // cannot just store the wanted size as sizeDelta.
        if (c.stretchedInParent) {
            rect.SetAnchorMin({0, 0});
            rect.SetAnchorMax({1, 1});
            rect.SetSizeDelta({0, 0});
        }
        auto& column = content.AddComponent<VerticalLayoutGroup>();
        column.SetPadding({0, 0, 5, 5});
        column.SetSpacing(10);
        for (int i = 0; i < 3; ++i) {
            auto& e = GameObject::Create("Row", &content, true).AddComponent<LayoutElement>();
            e.SetMinHeight(10);
            e.SetPreferredHeight(40);
            e.SetPreferredWidth(30);
        }
        auto& fitter = content.AddComponent<ContentSizeFitter>();
        fitter.SetHorizontalFit(c.horizontal);
        fitter.SetVerticalFit(c.vertical);
        LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
        // Read through RectSizeOf because the stretched case has a sizeDelta that is not its size.
        Vector2 size = RectSizeOf(rect);
        EXPECT_NEAR(size.x, c.expectedSize.x, 1e-3) << c.name;
        EXPECT_NEAR(size.y, c.expectedSize.y, 1e-3) << c.name;
    }
}

// With no children there is no spacing to count either, so the width is the padding alone, 3 + 4 =
// 7, and the height is 0.
TEST(ContentSizeFitter, OnAnEmptyGroupShrinksToItsPadding) {
    World world;
    GameObject& content = GameObject::Create("Content", nullptr, true);
    content.AddComponent<HorizontalLayoutGroup>().SetPadding({3, 4, 0, 0});
    auto& fitter = content.AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    LayoutRebuilder::ForceRebuildLayoutImmediate(*content.rectTransform());
    EXPECT_EQ(content.rectTransform()->sizeDelta(), (Vector2{7, 0}));
}

// A row that counts how often it is laid out.
class CountingRow : public HorizontalLayoutGroup {
public:
    // Counts, then hands over to the real layout. Without the call to the base class the cells
    // would not be placed along the row, and the sizes checked in the nested test would be wrong.
    void SetLayoutHorizontal() override {
        ++passes;
        HorizontalLayoutGroup::SetLayoutHorizontal();
    }
    int passes = 0;
};

// The steps build on one another: each expected count includes the passes of the earlier steps, so
// adding or moving a step changes the numbers after it.
TEST(LayoutRebuilder, LaysOutOnlyWhatChangedOncePerFrame) {
    World world;
    // The return type is spelled out because a lambda would otherwise return the row by value, and
    // the counts would be read from a copy.
    auto makeRow = [](const char* name) -> CountingRow& {
        GameObject& row = GameObject::Create(name, nullptr, true);
        row.rectTransform()->SetSizeDelta({300, 50});
        auto& group = row.AddComponent<CountingRow>();
        // The cells' layout elements have nothing set. They are there so that a later step can
        // change one and see the change reach the row.
        for (int i = 0; i < 2; ++i) GameObject::Create("Cell", &row, true).AddComponent<LayoutElement>();
        return group;
    };
    CountingRow& a = makeRow("A");
    CountingRow& b = makeRow("B");
    // The counter is static and may already have been raised by other tests, so only the
    // difference is compared.
    int64_t before = LayoutRebuilder::rebuildCount();
    world.Step(0.016);
    // New groups are laid out on the first step without being asked. Each of the two rows is a
    // root of its own, hence a rebuild count of 2.
    EXPECT_EQ(a.passes, 1);
    EXPECT_EQ(b.passes, 1);
    EXPECT_EQ(LayoutRebuilder::rebuildCount() - before, 2);

    world.Step(0.016);  // nothing changed
    EXPECT_EQ(a.passes, 1);
    EXPECT_EQ(b.passes, 1);

    // Several changes to one group in a frame: one pass for it, none for the other.
    a.SetSpacing(4);
    a.SetPadding({1, 1, 1, 1});
    // This change is made on a child, not on the group, and still has to fall into the same single
    // pass as the two setters above.
    a.gameObject().children()[0]->GetComponent<LayoutElement>()->SetPreferredWidth(80);
    world.Step(0.016);
    EXPECT_EQ(a.passes, 2);
    EXPECT_EQ(b.passes, 1);

    // A child appearing, a child hidden, a resize: each is seen without being marked.
    GameObject::Create("Late", &b.gameObject(), true);
    // The new child has no layout element and no setter of the row was called, so the row has to
    // notice the change in its children.
    world.Step(0.016);
    EXPECT_EQ(b.passes, 2);
    b.gameObject().children()[0]->SetActive(false);
    world.Step(0.016);
    EXPECT_EQ(b.passes, 3);
    // The resize goes to the row's own rectangle and touches no layout component.
    b.gameObject().rectTransform()->SetSizeDelta({500, 50});
    world.Step(0.016);
    EXPECT_EQ(b.passes, 4);
    // Row A still stands at 2 after three steps that changed only row B.
    EXPECT_EQ(a.passes, 2);
}

// Both rows count their passes, so the test can tell one rebuild from the outer row, which takes
// the inner one along, from two separate rebuilds.
TEST(LayoutRebuilder, AChangeInsideNestedGroupsLaysOutFromTheOutermost) {
    World world;
    GameObject& outer = GameObject::Create("Outer", nullptr, true);
    outer.rectTransform()->SetSizeDelta({400, 100});
    auto& outerRow = outer.AddComponent<CountingRow>();
    GameObject& inner = GameObject::Create("Inner", &outer, true);
    auto& innerRow = inner.AddComponent<CountingRow>();
    auto& leaf = GameObject::Create("Leaf", &inner, true).AddComponent<LayoutElement>();
    world.Step(0.016);
    // Taken after the first step, so the layout that follows creation does not count towards the
    // change tested below.
    int outerBefore = outerRow.passes, innerBefore = innerRow.passes;
    int64_t rootsBefore = LayoutRebuilder::rebuildCount();
    // The change is made two levels below the root. The inner row's wanted width depends on it and
    // the outer row's division of space depends on the inner row, so starting at the inner row
    // would not be enough.
    leaf.SetPreferredWidth(120);
    world.Step(0.016);
    EXPECT_EQ(LayoutRebuilder::rebuildCount() - rootsBefore, 1);  // one root: the outer row
    EXPECT_EQ(outerRow.passes, outerBefore + 1);
    EXPECT_EQ(innerRow.passes, innerBefore + 1);
    // The inner row now asks for the leaf's width, and the outer row gave it that (and the surplus).
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(*inner.rectTransform()), 120);
    // The inner row is the only child, so it gets its preferred 120 and the whole surplus of 280,
    // which fills the 400 of the outer row.
    EXPECT_FLOAT_EQ(RectSizeOf(*inner.rectTransform()).x, 400);
}

// The column count comes from the width: (250 + 10) / 110 gives 2 at first, and (360 + 10) / 110
// gives 3 after the resize. The third cell then moves from the start of row two to 2 * 110 = 220
// in row one.
TEST(GridLayoutGroup, FollowsAResizeOfItsRectangle) {
    World world;
    GameObject& grid = GameObject::Create("Grid", nullptr, true);
    grid.rectTransform()->SetSizeDelta({250, 400});
    auto& layout = grid.AddComponent<GridLayoutGroup>();
    layout.SetCellSize({100, 100});
    layout.SetSpacing({10, 10});
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 3; ++i) cells.push_back(GameObject::Create("Cell", &grid, true).rectTransform());
    world.Step(0.016);
    EXPECT_NEAR(BoxIn(*grid.rectTransform(), *cells[2]).left, 0, 1e-3);  // two per row: the third wraps
    EXPECT_NEAR(BoxIn(*grid.rectTransform(), *cells[2]).top, 110, 1e-3);
    // Only the rectangle changes here; no setter of the grid is called between the two steps.
    grid.rectTransform()->SetSizeDelta({360, 400});
    world.Step(0.016);
    EXPECT_NEAR(BoxIn(*grid.rectTransform(), *cells[2]).left, 220, 1e-3);  // three fit now
    EXPECT_NEAR(BoxIn(*grid.rectTransform(), *cells[2]).top, 0, 1e-3);
}

// Loads components by type name and checks three things: given fields arrive, enumerations are
// read from their value names, and fields left out keep their defaults.
TEST(LayoutComponents, ASceneNamesThemAndTheirEnumerationsByValueName) {
    // The loader finds components by the type names in the scene, so they have to be registered
    // before Load.
    RegisterWidgetComponents();
    World world;
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Grid", "rect": true,
        "transform": {"sizeDelta": [300, 300]},
        "components": [{"type": "GridLayoutGroup", "fields": {"cellSize": [50, 60], "spacing": [1, 2],
            "startCorner": "LowerLeft", "startAxis": "Vertical", "constraint": "FixedColumnCount",
            "constraintCount": 0, "childAlignment": "MiddleCenter",
            "padding": {"left": 1, "right": 2, "top": 3, "bottom": 4}}},
          {"type": "ContentSizeFitter", "fields": {"horizontalFit": "MinSize", "verticalFit": "PreferredSize"}}],
        "children": [{"name": "Cell", "rect": true, "components": [{"type": "LayoutElement",
            "fields": {"ignoreLayout": true, "minWidth": 5, "preferredHeight": 7, "flexibleWidth": 2}}]}]},
        {"name": "Row", "rect": true, "components": [{"type": "HorizontalLayoutGroup", "fields": {"spacing": 3,
            "childControlWidth": false, "childForceExpandHeight": false, "reverseArrangement": true}},
          {"type": "VerticalLayoutGroup"}]}]})"));
    auto* grid = GameObject::Find("Grid")->GetComponent<GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellSize(), (Vector2{50, 60}));
    EXPECT_EQ(grid->spacing(), (Vector2{1, 2}));
    EXPECT_EQ(grid->startCorner(), GridLayoutGroup::Corner::LowerLeft);
    EXPECT_EQ(grid->startAxis(), GridLayoutGroup::Axis::Vertical);
    EXPECT_EQ(grid->constraint(), GridLayoutGroup::Constraint::FixedColumnCount);
    // The scene says 0, but the grid reports 1: the count is held to at least one, in line with
    // the two zero-count cases of the grid table.
    EXPECT_EQ(grid->constraintCount(), 1);
    EXPECT_EQ(grid->childAlignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(grid->padding(), (RectOffset{1, 2, 3, 4}));
    auto* fitter = GameObject::Find("Grid")->GetComponent<ContentSizeFitter>();
    EXPECT_EQ(fitter->horizontalFit(), ContentSizeFitter::FitMode::MinSize);
    EXPECT_EQ(fitter->verticalFit(), ContentSizeFitter::FitMode::PreferredSize);
    auto* element = GameObject::Find("Grid/Cell")->GetComponent<LayoutElement>();
    EXPECT_TRUE(element->ignoreLayout());
    EXPECT_EQ(element->minWidth(), 5);
    EXPECT_EQ(element->preferredHeight(), 7);
    EXPECT_EQ(element->flexibleWidth(), 2);
    // Not named in the scene, so it stays at the value for unset.
    EXPECT_EQ(element->minHeight(), -1);
    auto* row = GameObject::Find("Row")->GetComponent<HorizontalLayoutGroup>();
    EXPECT_EQ(row->spacing(), 3);
    EXPECT_FALSE(row->childControlWidth());
    // Left out of the scene, unlike its width counterpart, so this is the default showing through.
    EXPECT_TRUE(row->childControlHeight());
    EXPECT_FALSE(row->childForceExpandHeight());
    EXPECT_TRUE(row->reverseArrangement());
    // The object names two layout groups, and both components are expected to be there after
    // loading.
    EXPECT_NE(GameObject::Find("Row")->GetComponent<VerticalLayoutGroup>(), nullptr);
}

// An unknown name must not fall back to a default corner. The load throws, and no half-built Grid
// may stay behind in the world.
TEST(LayoutComponents, AnUnknownEnumerationNameIsAnError) {
    RegisterWidgetComponents();
    World world;
    EXPECT_ANY_THROW(SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Grid", "rect": true,
        "components": [{"type": "GridLayoutGroup", "fields": {"startCorner": "Middle"}}]}]})")));
    EXPECT_EQ(GameObject::Find("Grid"), nullptr);
}

// Nothing is laid out in this test, so it compares fields and references as they were loaded and
// copied, not as a layout pass would leave them.
TEST(LayoutComponents, ACopyHasTheSameFieldsAndReferencesItsOwnParts) {
    RegisterWidgetComponents();
    World world;
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "List", "rect": true,
        "components": [{"type": "ScrollRect", "fields": {"content": "List/Content", "verticalScrollbar": "List/Bar",
            "horizontal": false, "movementType": "Clamped", "elasticity": 0.3, "inertia": false,
            "decelerationRate": 0.2, "scrollSensitivity": 12}}],
        "children": [
          {"name": "Content", "rect": true, "components": [
            {"type": "VerticalLayoutGroup", "fields": {"spacing": 4, "childControlHeight": false,
                "reverseArrangement": true, "childAlignment": "LowerCenter", "padding": {"left": 1, "bottom": 9}}},
            {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize", "horizontalFit": "MinSize"}},
            {"type": "GridLayoutGroup", "fields": {"cellSize": [3, 4], "spacing": [5, 6], "startCorner": "LowerRight",
                "startAxis": "Vertical", "constraint": "FixedRowCount", "constraintCount": 3}}],
           "children": [{"name": "Row", "rect": true, "components": [{"type": "LayoutElement", "fields": {
               "ignoreLayout": true, "minHeight": 2, "preferredWidth": 30, "flexibleHeight": 1,
               "layoutPriority": 4}}]}]},
          {"name": "Bar", "rect": true, "components": [{"type": "Scrollbar", "fields": {"handleRect": "List/Bar/Handle",
              "direction": "BottomToTop", "size": 0.4, "numberOfSteps": 5, "value": 0.5}}],
           "children": [{"name": "Handle", "rect": true}]}]}]})"));
    GameObject& original = *GameObject::Find("List");
    GameObject& copy = Instantiate(original);
    // Each context is built on the root of its own tree. The two texts can then be equal although
    // the references inside point to different objects.
    SceneSaveContext a(&original), b(&copy);
    // Covers every saved field at once. Equal text alone does not prove that the copy points at
    // its own parts, which is why the pointers are compared below.
    EXPECT_EQ(SerializeObject(copy, b).dump(), SerializeObject(original, a).dump());
    auto* scroll = copy.GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The expected part is looked up below the copy and not by a scene-wide path, since the
    // original has children of the same names.
    EXPECT_EQ(scroll->content.get(), copy.transform().Find("Content")->gameObject().rectTransform());
    EXPECT_EQ(scroll->verticalScrollbar(),
              copy.transform().Find("Bar")->gameObject().GetComponent<Scrollbar>());
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 12);
    auto* bar = scroll->verticalScrollbar();
    // A reference held by a child to its own child, so remapping must also reach below the root of
    // the copied tree.
    EXPECT_EQ(bar->handleRect(), copy.transform().Find("Bar/Handle")->gameObject().rectTransform());
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(bar->numberOfSteps(), 5);
    auto* column = copy.transform().Find("Content")->gameObject().GetComponent<VerticalLayoutGroup>();
    // The scene gives only left and bottom, and the other two sides are 0.
    EXPECT_EQ(column->padding(), (RectOffset{1, 0, 0, 9}));
    EXPECT_EQ(column->childAlignment(), TextAnchor::LowerCenter);
    EXPECT_TRUE(column->reverseArrangement());
    auto* grid = copy.transform().Find("Content")->gameObject().GetComponent<GridLayoutGroup>();
    EXPECT_EQ(grid->startCorner(), GridLayoutGroup::Corner::LowerRight);
    EXPECT_EQ(grid->constraintCount(), 3);
    auto* element = copy.transform().Find("Content/Row")->gameObject().GetComponent<LayoutElement>();
    EXPECT_EQ(element->layoutPriority(), 4);
    EXPECT_EQ(element->preferredWidth(), 30);
}

// The fitter sizes the row to what its images offer: 40 for the picture, 0 for the plain image and
// 12 for the overridden one, with two spacings of 5, so 62 wide and 30 high.
TEST(Image, OffersItsPicturesSizeToTheLayout) {
    World world;
    Texture picture("badge.png", "", 40, 30);
    GameObject& row = GameObject::Create("Row", nullptr, true);
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    // With expansion off each image keeps the size it offers. Left on, the height of the row would
    // be forced on the plain image too.
    group.SetChildForceExpandWidth(false);
    group.SetChildForceExpandHeight(false);
    group.SetSpacing(5);
    auto& pictured = GameObject::Create("Pictured", &row, true).AddComponent<Image>();
    pictured.picture = &picture;
    GameObject::Create("Plain", &row, true).AddComponent<Image>();  // no picture: no size of its own
    auto& sized = GameObject::Create("Sized", &row, true).AddComponent<Image>();
    sized.picture = &picture;
    // Only the width is set, so the height is still taken from the picture. That is why this image
    // ends up 12 by 30.
    sized.gameObject().AddComponent<LayoutElement>().SetPreferredWidth(12);  // the element's priority wins
    auto& fitter = row.AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    LayoutRebuilder::ForceRebuildLayoutImmediate(*row.rectTransform());
    // Exact comparison works here because the sizes are sums of small whole numbers, which floats
    // hold without rounding.
    EXPECT_EQ(RectSizeOf(*row.rectTransform()), (Vector2{40 + 5 + 0 + 5 + 12, 30}));
    EXPECT_EQ(RectSizeOf(*pictured.gameObject().rectTransform()), (Vector2{40, 30}));
    EXPECT_EQ(RectSizeOf(*sized.gameObject().rectTransform()), (Vector2{12, 30}));
}

}  // namespace
