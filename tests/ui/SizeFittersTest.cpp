// The grid that spans its rectangle's width and the slider fill sized to its background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Widgets.h"
#include "ui/ComplexButton.h"
#include "ui/SizeFitters.h"

using Engine::GameObject;
using Engine::Vector2;

namespace {

// The warnings logged while it lives.
struct WarningLog {
    std::vector<std::string> lines;
    // The callback keeps a pointer to this object, so the log must stay where it was built while
    // it is registered. Other kinds of message are dropped.
    WarningLog() {
        Engine::Debug::SetLogCallback(
            [this](const std::string& message, const std::string&, Engine::LogType t) {
                if (t == Engine::LogType::Warning) lines.push_back(message);
            });
    }
    // Needed because the callback would otherwise outlive the object it writes to.
    ~WarningLog() { Engine::Debug::ClearLogCallback(); }
};

}  // namespace

TEST(GridSizeFitter, CellsSpanTheWidthAndFollowAResizeKeepingTheirHeight) {
    Engine::World world;
    auto& go = GameObject::Create("Grid", nullptr, true);
    auto& grid = go.AddComponent<Engine::UI::GridLayoutGroup>();
    // The height differs from the rectangle's 300, so a fitter that set both sides would be
    // noticed.
    grid.SetCellSize({100, 40});
    go.rectTransform()->SetSizeDelta({640, 300});
    go.AddComponent<GridSizeFitter>();
    // The fitter takes up its grid in the first frame. From then on a resize reaches the cells at
    // once, which is why no further step stands before the checks below.
    world.Step(0.02);
    EXPECT_EQ(grid.cellSize(), (Vector2{640, 40}));
    go.rectTransform()->SetSizeDelta({720, 300});
    EXPECT_EQ(grid.cellSize(), (Vector2{720, 40}));
    // A stretched rectangle follows its parent's width too.
    auto& parent = GameObject::Create("Parent", nullptr, true);
    parent.rectTransform()->SetSizeDelta({500, 500});
    go.transform().SetParent(&parent.transform(), false);
    go.rectTransform()->SetAnchorMin({0, 0});
    go.rectTransform()->SetAnchorMax({1, 1});
    // With anchors at both edges the size delta is added to the parent's width: 500 - 20 = 480,
    // and 300 - 20 = 280 once the parent shrinks.
    go.rectTransform()->SetSizeDelta({-20, 0});
    EXPECT_EQ(grid.cellSize(), (Vector2{480, 40}));
    // Only the parent is changed here; the grid's own size delta stays at -20.
    parent.rectTransform()->SetSizeDelta({300, 500});
    EXPECT_EQ(grid.cellSize(), (Vector2{280, 40}));
}

TEST(GridSizeFitter, BeforeItsFirstFrameOrWithoutAGridNothingChanges) {
    Engine::World world;
    WarningLog log;
    auto& go = GameObject::Create("Grid", nullptr, true);
    auto& grid = go.AddComponent<Engine::UI::GridLayoutGroup>();
    go.AddComponent<GridSizeFitter>();
    go.rectTransform()->SetSizeDelta({640, 300});  // before Start: not yet known
    // The cell size a new grid starts with.
    EXPECT_EQ(grid.cellSize(), (Vector2{100, 100}));
    auto& bare = GameObject::Create("NoGrid", nullptr, true);
    bare.AddComponent<GridSizeFitter>();
    world.Step(0.02);
    bare.rectTransform()->SetSizeDelta({720, 300});
    // Exactly one warning from the two fitters: the one with a grid logs nothing, and the resize
    // of the bare one does not repeat its message.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("GridSizeFitter"), std::string::npos);
}

namespace {

// A ComplexButton whose objs are a background "Back" (as given) and a fill "Fill" with an image, both under
// a parent 400 x 100.
struct SliderFixture {
    // The order of these members matters: the children and the button are made from root, and the
    // image from fill. A test must create its world before this fixture.
    GameObject& root = GameObject::Create("Slider", nullptr, true);
    GameObject& back = GameObject::Create("Back", &root, true);
    GameObject& fill = GameObject::Create("Fill", &root, true);
    ComplexButton& button = root.AddComponent<ComplexButton>();
    Engine::UI::Image& fillImage = fill.AddComponent<Engine::UI::Image>();
    SliderFixture() {
        root.rectTransform()->SetSizeDelta({400, 100});
        back.rectTransform()->SetSizeDelta({250, 30});
        // Size and position both start away from the expected result, so the fitter has to change
        // each of them.
        fill.rectTransform()->SetSizeDelta({10, 10});
        fill.rectTransform()->SetAnchoredPosition({77, 55});
        // The position in the list gives the role: the background first, the fill second.
        button.objs = {Engine::Ref<GameObject>(&back), Engine::Ref<GameObject>(&fill)};
    }
};

}  // namespace

TEST(SliderSize, GivesTheFillTheBackgroundsSizeAgainstTheLeftAndBottomEdgesAndCullsItsImage) {
    Engine::World world;
    SliderFixture f;
    // Set after the component is added but before the first step, which is when the sizing
    // happens.
    f.root.AddComponent<SliderSize>().size = true;
    world.Step(0.02);
    const Engine::Rect r = f.fill.rectTransform()->rect();
    EXPECT_FLOAT_EQ(r.width, 250);
    EXPECT_FLOAT_EQ(r.height, 30);
    Engine::Vector3 corners[4];
    f.fill.rectTransform()->GetWorldCorners(corners);
    Engine::Vector3 parent[4];
    f.root.rectTransform()->GetWorldCorners(parent);
    // Corner 0 is the lower left one.
    EXPECT_FLOAT_EQ(corners[0].x, parent[0].x);  // flush with the parent's lower left corner
    EXPECT_FLOAT_EQ(corners[0].y, parent[0].y);
    EXPECT_TRUE(f.fillImage.cull);
}

TEST(SliderSize, UnsetOrShortOfWhatItNeedsChangesNothing) {
    struct Case {
        const char* name;
        bool size;
        int objs;  // how many of (Back, Fill) the button lists
        bool withButton;
        int warnings;
    };
    for (Case c : {Case{"unset", false, 2, true, 0}, Case{"one obj", true, 1, true, 1},
                   Case{"no objs", true, 0, true, 1}, Case{"no button", true, 2, false, 1}}) {
        Engine::World world;
        WarningLog log;
        SliderFixture f;
        // Shortening drops from the end, so one obj leaves the background without a fill.
        f.button.objs.resize(static_cast<size_t>(c.objs));
        // Destroyed at once, so it is gone before SliderSize is added. The fixture's button
        // reference must not be used after this.
        if (!c.withButton) Engine::Object::DestroyImmediate(&f.button);
        f.root.AddComponent<SliderSize>().size = c.size;
        world.Step(0.02);
        EXPECT_EQ(f.fill.rectTransform()->sizeDelta(), (Vector2{10, 10})) << c.name;
        EXPECT_FALSE(f.fillImage.cull) << c.name;
        // Leaving the option unset is a normal state and stays silent; asking for the size without
        // the means for it warns once.
        EXPECT_EQ(static_cast<int>(log.lines.size()), c.warnings) << c.name;
    }
}

TEST(SliderSize, ADestroyedObjIsAWarningNotAFault) {
    Engine::World world;
    WarningLog log;
    SliderFixture f;
    f.root.AddComponent<SliderSize>().size = true;
    // The button's list still has two entries, so a check of its length is not enough: the first
    // now refers to a destroyed object. The fixture's back reference must not be used from here
    // on.
    Engine::Object::DestroyImmediate(&f.back);
    world.Step(0.02);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(f.fillImage.cull);
}
