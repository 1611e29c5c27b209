// The recycling list: 10 000 cells through a dozen cell objects, every index once and in order end to end,
// count changes (shrinking at the end, growing, none), refills at an index and from the end, cell places
// in lists, grids, horizontal and reversed lists, separators, the animated scroll, reuse, the drag events,
// scroll bars that hide, the text data source, the scene fields, and the drawn rows of a 10 000-cell list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/Components.h"
#include "ui/LoopScrollRect.h"

using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using Engine::EventSystems::PointerEventData;

namespace {

// A 300 x 500 view over a top-down list of 300 x 100 cells (five rows show at once; seven cells live).
struct LoopList : ::testing::Test {
    Engine::World world;
    GameObject& view = GameObject::Create("List", nullptr, true);
    RectTransform* content = GameObject::Create("Content", &view, true).rectTransform();
    GameObject& prefab = GameObject::Create("Cell", &view, true);
    LoopScrollRect* list = nullptr;
    std::vector<int> updated;

    void Make(int count, Vector2 cell = {300, 100}, bool horizontal = false) {
        view.rectTransform()->SetSizeDelta({300, 500});
        // Stretched across the view, its top edge at the view's top.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 0});
        if (horizontal) {
            content->SetAnchorMin({0, 0});
            content->SetAnchorMax({0, 1});
        }
        prefab.rectTransform()->SetSizeDelta(cell);
        prefab.SetActive(false);  // a template in the scene, not a cell
        list = &view.AddComponent<LoopScrollRect>();
        list->content = content;
        list->horizontal = horizontal;
        list->vertical = !horizontal;
        list->inertia = false;
        list->movementType = Engine::UI::ScrollRect::MovementType::Clamped;
        list->prefabSource->prefab = &prefab;
        list->onUpdateItem = [this](Engine::Transform& t, int index) {
            updated.push_back(index);
            t.gameObject().SetName("Cell" + std::to_string(index));
        };
        list->totalCount = count;
        list->RefillCells(0);
    }
    // How far the content is scrolled: for this top-anchored content, its anchored y (x leftwards).
    float Offset() const { return content->anchoredPosition().y; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    // Live indices in order, from the list's own record.
    std::vector<int> Live() const {
        std::vector<int> live;
        for (size_t i = 0; i < list->liveCells().size(); ++i)
            if (list->liveCells()[i]) live.push_back(list->firstLiveIndex() + static_cast<int>(i));
        return live;
    }
    int ActiveCells() const {
        int n = 0;
        for (GameObject* child : content->gameObject().children()) n += child->activeSelf() ? 1 : 0;
        return n;
    }
    std::vector<int> Range(int from, int to) const {
        std::vector<int> r;
        for (int i = from; i < to; ++i) r.push_back(i);
        return r;
    }
};

}  // namespace

TEST_F(LoopList, TenThousandCellsScrolledEndToEndReportEveryIndexInOrderThroughSevenCellObjects) {
    Make(10000);
    EXPECT_EQ(updated, Range(0, 7));
    EXPECT_FLOAT_EQ(content->rect().height, 1000000);
    const int bound = 7;  // ceil(500 / 100) + 1 rows the view can touch, and one more
    int steps = 0;
    while (Offset() < 1000000 - 500 && steps < 20000) {
        content->SetAnchoredPosition({0, Offset() + 97});
        Frames(1);
        ++steps;
        ASSERT_LE(static_cast<int>(content->gameObject().children().size()), bound) << "step " << steps;
        // Every row the view touches is live.
        const std::vector<int> live = Live();
        ASSERT_FALSE(live.empty());
        const int top = static_cast<int>(std::floor(Offset() / 100));
        const int bottom = std::min(9999, static_cast<int>(std::ceil((Offset() + 500) / 100)) - 1);
        ASSERT_LE(live.front(), top) << "step " << steps;
        ASSERT_GE(live.back(), bottom) << "step " << steps;
    }
    EXPECT_LT(steps, 20000);
    EXPECT_FLOAT_EQ(Offset(), 1000000 - 500);  // clamped at the end
    EXPECT_EQ(updated, Range(0, 10000));
    EXPECT_EQ(Live(), Range(9993, 10000));
    EXPECT_EQ(list->prefabSource->createdCount(), 7);  // reuse: nothing made after the first fill
}

TEST_F(LoopList, ScrollingBackReusesTheSameObjectsAndFillsTheCellsAboveDescending) {
    Make(100);
    std::set<GameObject*> first;
    for (auto& cell : list->liveCells()) first.insert(cell.get());
    list->RefillCellsFromEnd(0);
    updated.clear();
    content->SetAnchoredPosition({0, Offset() - 450});
    Frames(1);
    std::set<GameObject*> now;
    for (auto& cell : list->liveCells()) now.insert(cell.get());
    EXPECT_EQ(now, first);
    EXPECT_EQ(updated, (std::vector<int>{92, 91, 90}));
    EXPECT_EQ(list->prefabSource->createdCount(), 7);
}

TEST_F(LoopList, ShrinkingWhileAtTheEndShowsTheNewEndAtOnce) {
    Make(1000);
    list->RefillCellsFromEnd(0);
    EXPECT_EQ(Live(), Range(993, 1000));
    EXPECT_FLOAT_EQ(Offset(), 100000 - 500);
    updated.clear();
    list->totalCount = 500;
    Frames(1);
    EXPECT_FLOAT_EQ(content->rect().height, 50000);
    EXPECT_FLOAT_EQ(Offset(), 50000 - 500);
    EXPECT_EQ(Live(), Range(493, 500));
    EXPECT_EQ(updated, Range(493, 500));
    EXPECT_EQ(ActiveCells(), 7);
}

TEST_F(LoopList, GrowingFillsOnlyTheNewCellsAndNoneLeavesNoCell) {
    Make(3);
    EXPECT_EQ(updated, Range(0, 3));
    EXPECT_EQ(ActiveCells(), 3);
    list->totalCount = 10;
    Frames(1);
    EXPECT_EQ(updated, Range(0, 7));
    EXPECT_EQ(Live(), Range(0, 7));

    list->totalCount = 0;
    Frames(1);
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(ActiveCells(), 0);
    EXPECT_FLOAT_EQ(content->rect().height, 0);
    list->totalCount = 5;
    list->RefillCells(0);
    EXPECT_EQ(Live(), Range(0, 5));
    EXPECT_EQ(list->prefabSource->createdCount(), 7);  // the kept cells came back
    list->ClearCells();
    EXPECT_EQ(list->totalCount, 0);
    EXPECT_EQ(ActiveCells(), 0);
}

TEST_F(LoopList, RefillPutsTheCellAtTheTopAsFarAsTheContentAllows) {
    Make(10000);
    struct Case {
        int offset;
        bool fromEnd;
        float wantOffset;
        int firstLive;
    } cases[] = {{42, false, 4200, 42},   {9998, false, 999500, 9993}, {-5, false, 0, 0},
                 {0, true, 999500, 9993}, {10, true, 998500, 9985},    {20000, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.fromEnd ? " from the end" : ""));
        updated.clear();
        if (c.fromEnd)
            list->RefillCellsFromEnd(c.offset);
        else
            list->RefillCells(c.offset);
        EXPECT_FLOAT_EQ(Offset(), c.wantOffset);
        EXPECT_EQ(list->firstLiveIndex(), c.firstLive);
        EXPECT_EQ(updated, Range(c.firstLive, c.firstLive + 7));
        EXPECT_EQ(ActiveCells(), 7);
    }
}

TEST_F(LoopList, GridCellsSitInRowsWithSpacingAndPadding) {
    Make(0, {60, 80});
    list->cellsPerRow = 4;
    list->spacing = {5, 10};
    list->padding = {7, 0, 3, 11};
    list->totalCount = 50;
    list->RefillCells(0);
    EXPECT_EQ(list->GetCellSize(), (Vector2{60, 80}));
    // 13 rows of 90: 3 + 13 x 80 + 12 x 10 + 11.
    EXPECT_FLOAT_EQ(content->rect().height, 3 + 13 * 80 + 12 * 10 + 11);
    // ceil(500 / 90) + 2 = 8 rows of four.
    EXPECT_EQ(Live(), Range(0, 32));
    GameObject* cell6 = list->liveCells()[6].get();
    // Row 1, column 2: its centre at x 7 + 2 x 65 + 30, y -(3 + 90 + 40).
    EXPECT_EQ(cell6->rectTransform()->anchoredPosition(), (Vector2{167, -133}));
    list->RefillCells(45);  // row 11: the last eight rows, 5..12, are live
    EXPECT_EQ(Live(), Range(20, 50));
}

TEST_F(LoopList, HorizontalAndReversedListsRunFromTheirStartEdge) {
    Make(200, {120, 50}, true);
    // ceil(300 / 120) + 2 = 5 columns; cell 3 starts at 360 from the left, its pivot in the middle.
    EXPECT_EQ(Live(), Range(0, 5));
    EXPECT_FLOAT_EQ(content->rect().width, 200 * 120);
    EXPECT_EQ(list->liveCells()[3]->rectTransform()->anchoredPosition(), (Vector2{420, -25}));
    list->RefillCells(100);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -12000);
    EXPECT_EQ(list->firstLiveIndex(), 100);

    list->horizontal = false;
    list->vertical = true;
    list->reverseDirection = true;
    list->totalCount = 30;
    list->RefillCells(0);
    // Bottom up: cell 0 against the content's bottom edge, cell 2 two rows above it.
    EXPECT_EQ(list->liveCells()[2]->rectTransform()->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(list->liveCells()[2]->rectTransform()->anchoredPosition(), (Vector2{60, 125}));
}

TEST_F(LoopList, SeparatorsTakeTheirPlaceBeforeTheirRow) {
    GameObject& sep = GameObject::Create("Sep", &content->gameObject(), true);
    sep.rectTransform()->SetSizeDelta({300, 40});
    sep.rectTransform()->SetPivot({0, 1});
    Make(0);
    list->separators = {sep.rectTransform()};
    list->totalCount = 20;
    list->RefillCells(0);
    EXPECT_FALSE(sep.activeSelf());  // no index yet
    list->SetSeparatorIndex(0, 3);
    list->RefreshCells();
    EXPECT_TRUE(sep.activeSelf());
    EXPECT_EQ(sep.rectTransform()->anchoredPosition(), (Vector2{0, -300}));
    EXPECT_EQ(list->liveCells()[3]->rectTransform()->anchoredPosition().y, -340 - 50);
    EXPECT_FLOAT_EQ(content->rect().height, 2040);
    list->SetSeparatorIndex(0, 20);  // after the last row
    EXPECT_EQ(sep.rectTransform()->anchoredPosition(), (Vector2{0, -2000}));
    list->SetSeparatorIndex(0, -1);
    EXPECT_FALSE(sep.activeSelf());
    LuaTest::LogCapture logs;
    list->SetSeparatorIndex(1, 2);
    EXPECT_TRUE(logs.Contains("no separator 1"));
}

TEST_F(LoopList, ScrollToCellMovesAtItsSpeedUntilThereAndADragStopsIt) {
    Make(1000);
    list->SrollToCell(30, 5000);  // 3000 units at 5000 a second: 0.6 s
    int frames = 0;
    while (Offset() < 3000 && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_FLOAT_EQ(Offset(), 3000);
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(list->firstLiveIndex(), 30);
    list->SrollToCell(999, 0);  // at once, as far as the content goes
    EXPECT_FLOAT_EQ(Offset(), 100000 - 500);

    LuaTest::LogCapture logs;
    list->SrollToCell(1000, 100);
    EXPECT_TRUE(logs.Contains("outside"));
    Frames(2);
    EXPECT_FLOAT_EQ(Offset(), 100000 - 500);

    list->SrollToCell(0, 1000);
    Frames(2);
    const float moved = Offset();
    EXPECT_LT(moved, 100000 - 500);
    PointerEventData data{nullptr};
    list->OnBeginDrag(data);
    Frames(3);
    EXPECT_FLOAT_EQ(Offset(), moved);
}

TEST_F(LoopList, DragEventsCarryThePointerAndIsDraggingFollows) {
    Make(100);
    std::vector<std::string> phases;
    list->onBeginDrag.AddListener(
        [&](PointerEventData& d) { phases.push_back("begin " + std::to_string(d.pointerId)); });
    list->onDrag.AddListener([&](PointerEventData&) { phases.push_back("drag"); });
    list->onEndDrag.AddListener([&](PointerEventData&) { phases.push_back("end"); });
    PointerEventData data{nullptr};
    data.pointerId = 3;
    data.position = {10, 10};
    list->OnBeginDrag(data);
    EXPECT_TRUE(list->isDragging());
    data.position = {10, 210};
    list->OnDrag(data);
    list->OnEndDrag(data);
    EXPECT_FALSE(list->isDragging());
    list->SetIsDragging(true);  // only a pointer begins a drag
    EXPECT_FALSE(list->isDragging());
    list->OnBeginDrag(data);
    list->SetIsDragging(false);  // ends it, as a release would: no end event
    EXPECT_FALSE(list->isDragging());
    list->OnDrag(data);  // no drag: no event
    EXPECT_EQ(phases, (std::vector<std::string>{"begin 3", "drag", "end", "begin 3"}));
    EXPECT_FLOAT_EQ(Offset(), 200);
    Frames(1);
    EXPECT_EQ(list->firstLiveIndex(), 2);
}

TEST_F(LoopList, AutoHidingBarsShowOnlyWhileTheContentIsLongerThanTheView) {
    GameObject& port = GameObject::Create("Port", &view, true);
    RectTransform* viewport = port.rectTransform();
    viewport->SetAnchorMin({0, 0});
    viewport->SetAnchorMax({1, 1});
    viewport->SetSizeDelta({0, 0});
    content->transform().SetParent(&port.transform(), false);
    GameObject& barObject = GameObject::Create("Bar", &view, true);
    barObject.rectTransform()->SetSizeDelta({20, 500});
    auto& bar = barObject.AddComponent<Engine::UI::Scrollbar>();
    Make(3);
    list->viewport = viewport;
    list->SetVerticalScrollbar(&bar);
    list->verticalScrollbarVisibility = LoopScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport;
    list->verticalScrollbarSpacing = 4;
    Frames(1);
    EXPECT_FALSE(barObject.activeSelf());
    EXPECT_EQ(viewport->offsetMax().x, 0);
    list->totalCount = 30;
    Frames(1);
    EXPECT_TRUE(barObject.activeSelf());
    EXPECT_EQ(viewport->offsetMax().x, -24);
}

TEST_F(LoopList, TheTextSourceFillsEachCellsLabelBeforeTheCallback) {
    Engine::UI::RegisterWidgetComponents();  // the label is copied with each cell
    GameObject& label = GameObject::Create("Label", &prefab, true);
    label.AddComponent<Engine::UI::Text>();
    Make(0);
    std::vector<std::string> seen;
    list->dataSource = std::make_shared<LoopScrollArraySource>(std::vector<std::string>{"a", "b", "c"});
    list->onUpdateItem = [&](Engine::Transform& t, int) {
        seen.push_back(t.gameObject().GetComponentInChildren<Engine::UI::Text>()->text);
    };
    list->totalCount = 3;
    list->RefillCells(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LoopList, WithoutAPrefabItLogsOnceAndMakesNothing) {
    Make(0);
    list->prefabSource->prefab = nullptr;
    LuaTest::LogCapture logs;
    list->totalCount = 10;
    list->RefillCells(0);
    Frames(3);
    EXPECT_EQ(ActiveCells(), 0);
    int errors = 0;
    for (const auto& line : logs.lines) errors += line.message.find("no cell prefab") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(LoopList, ACopyOfTheListKeepsItsSettingsAndItsOwnPrefab) {
    UI::RegisterComponents();
    Make(25);
    list->cellsPerRow = 2;
    list->reverseDirection = true;
    list->SetRubberScale(0.5f);
    list->RefreshCells();  // reversed, at the content's far end: cells 12 to 24
    ASSERT_EQ(list->liveCells().size(), 13u);
    GameObject& copy = Engine::Instantiate(view);
    auto* other = copy.GetComponent<LoopScrollRect>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->totalCount, 25);
    EXPECT_EQ(other->cellsPerRow, 2);
    EXPECT_TRUE(other->reverseDirection);
    EXPECT_FLOAT_EQ(other->rubberScale(), 0.5f);
    ASSERT_NE(other->prefabSource->prefab.get(), nullptr);
    EXPECT_NE(other->prefabSource->prefab.get(), &prefab);  // the copy's own template
    EXPECT_EQ(other->prefabSource->prefab->name(), "Cell");
    // The copies of the original's cells are kept for the copy's own, never left showing.
    RectTransform* otherContent = other->content.get();
    ASSERT_NE(otherContent, nullptr);
    EXPECT_NE(otherContent, content);
    for (GameObject* cell : otherContent->gameObject().children()) EXPECT_FALSE(cell->activeSelf());
    other->RefillCells(0);
    EXPECT_EQ(otherContent->gameObject().children().size(), 14u);  // seven rows of two from the start
    EXPECT_EQ(other->prefabSource->createdCount(), 1);             // the thirteen copies reused
}

TEST(LoopListPixels, TheLiveCellsDrawTheirRowsInsideTheViewAndTheSpareRowIsMasked) {
    Engine::World world;
    Engine::UI::RegisterWidgetComponents();  // the cells' image is copied with each
    struct Resolution {
        int width = Engine::Screen::width(), height = Engine::Screen::height();
        ~Resolution() { Engine::Screen::SetResolution(width, height); }
    } restore;  // the other tests' screen afterwards
    Engine::Screen::SetResolution(200, 300);
    GameObject& canvas = GameObject::Create("Canvas", nullptr, true);
    canvas.AddComponent<Engine::UI::Canvas>();
    canvas.AddComponent<Engine::UI::CanvasScaler>().referenceResolution = {200, 300};
    // A 200 x 200 view in the middle of the screen (rows 50 to 249), over rows of 50.
    GameObject& view = GameObject::Create("View", &canvas, true);
    view.rectTransform()->SetSizeDelta({200, 200});
    view.AddComponent<Engine::UI::RectMask2D>();
    RectTransform* content = GameObject::Create("Content", &view, true).rectTransform();
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    GameObject& prefab = GameObject::Create("Cell", &view, true);
    prefab.rectTransform()->SetSizeDelta({200, 50});
    prefab.AddComponent<Engine::UI::Image>();
    prefab.SetActive(false);
    auto& list = view.AddComponent<LoopScrollRect>();
    list.content = content;
    list.horizontal = false;
    list.inertia = false;
    list.prefabSource->prefab = &prefab;
    const Engine::Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    list.onUpdateItem = [&](Engine::Transform& cell, int index) {
        cell.gameObject().GetComponent<Engine::UI::Image>()->color = colours[index % 3];
    };
    list.totalCount = 10000;
    list.RefillCells(5000);
    world.Step(0.02);
    Engine::Render::UIRenderer renderer(200, 300);
    ASSERT_TRUE(renderer.ok());
    auto colourAt = [&](const Engine::Render::PixelImage& frame, int y) {
        Engine::Render::Color32 c = frame.At(100, y);
        if (c.r > 200 && c.g < 50 && c.b < 50) return 0;
        if (c.g > 200 && c.r < 50 && c.b < 50) return 1;
        if (c.b > 200 && c.r < 50 && c.g < 50) return 2;
        return -1;  // no cell
    };
    renderer.Draw(world);
    Engine::Render::PixelImage frame = renderer.ReadPixels();
    EXPECT_EQ(list.liveCells().size(), 6u);  // rows 5000 to 5005; two below the view
    for (int row = 0; row < 4; ++row) EXPECT_EQ(colourAt(frame, 75 + 50 * row), (5000 + row) % 3) << row;
    EXPECT_EQ(colourAt(frame, 25), -1);   // above the view
    EXPECT_EQ(colourAt(frame, 275), -1);  // below it, where the spare rows lie, masked

    // Half a row on: row 5000's lower half at the top, row 5004's upper half at the bottom.
    content->SetAnchoredPosition({0, 250025});
    world.Step(0.02);
    renderer.Draw(world);
    frame = renderer.ReadPixels();
    EXPECT_EQ(colourAt(frame, 60), 5000 % 3);
    EXPECT_EQ(colourAt(frame, 240), 5004 % 3);
    EXPECT_EQ(colourAt(frame, 275), -1);
}
