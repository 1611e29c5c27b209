// The paged list: page steps, snapping after drags, the short drag that returns, the last page, the
// one-page list and the scaling by distance from the centre.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ScrollRect.h"
#include "ui/RegularScrollRect.h"

using Engine::GameObject;
using Engine::RectTransform;
using Engine::EventSystems::PointerEventData;
using Engine::UI::ScrollRect;

namespace {

// A 100-wide view over a row of `count` 100-wide items, `showNum` 4.
struct PagedList : ::testing::Test {
    // Declared first, so that it exists before the objects below are created and is destroyed
    // after the other members.
    Engine::World world;
    GameObject& view = GameObject::Create("View", nullptr, true);
    RectTransform* content = GameObject::Create("Content", &view, true).rectTransform();
    ScrollRect* scroll = nullptr;
    RegularScrollRect* list = nullptr;
    // The page numbers passed to the end and begin events, in the order they came.
    std::vector<int> ended, begun;
    PointerEventData data{nullptr};

    void Make(int count, bool scale = false) {
        view.rectTransform()->SetSizeDelta({100, 100});
        // Both anchors at one point make the size delta the actual size, and the left pivot lets
        // the row extend to the right. Ten items make it 1000 wide, so 900 of it scrolls through
        // the 100-wide view.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({100.0f * static_cast<float>(count), 100});
        for (int i = 0; i < count; ++i)
            GameObject::Create("i" + std::to_string(i), &content->gameObject(), true);
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = content;
        // Without inertia the scroll view does not coast after a drag, so movement during the
        // frames is the list's own.
        scroll->inertia = false;
        list = &view.AddComponent<RegularScrollRect>();
        list->scroll = scroll;
        list->showNum = 4;
        list->scale = scale;
        // A fixed clock equal to the step below makes the distance moved per frame predictable.
        list->SetClock([] { return 0.02; });
        list->endEvent.AddListener([this](int i) { ended.push_back(i); });
        list->beginEvent.AddListener([this](int i) { begun.push_back(i); });
        world.Step(0.02);
    }
    // Moves the scroll position directly between the two drag calls; the event data carries no
    // movement. No frame runs here, so the chosen page and target can be read before the list
    // starts to move.
    void Drag(float from, float to) {
        scroll->SetHorizontalNormalizedPosition(from);
        list->OnBeginDrag(data);
        scroll->SetHorizontalNormalizedPosition(to);
        list->OnEndDrag(data);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    float Position() { return scroll->horizontalNormalizedPosition(); }
};

}  // namespace

TEST_F(PagedList, TenItemsShowingFourStepBySixths) {
    Make(10);
    EXPECT_EQ(list->allNum(), 10);
    // Ten items with four shown leave 10 - 4 = 6 steps, thus seven pages, 0 to 6.
    EXPECT_FLOAT_EQ(list->eachPos(), 1.0f / 6);
}

TEST_F(PagedList, ADragSnapsToThePageItMovedTowards) {
    Make(10);
    struct Case {
        float from, to;
        // The direction decides, not the nearest page. In steps of a sixth, 0.2 is 1.2 and goes up
        // to 2; 0.4 is 2.4, reached from 3, and goes down to 2; 0.36 is 2.16, reached from 2, and
        // goes up to 3.
        int page;
    } cases[] = {{0, 0.2f, 2}, {0.5f, 0.4f, 2}, {1.0f / 3, 0.36f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The cases share one list, so the end events are cleared for each; the begin events are
        // left to add up to three.
        ended.clear();
        Drag(c.from, c.to);
        EXPECT_EQ(list->curIndex(), c.page);
        Frames(40);  // 0.04 per frame at moveSpeed 2: 26 frames
        EXPECT_NEAR(Position(), c.page / 6.0f, 1e-4);
        EXPECT_EQ(ended, std::vector<int>{c.page});
    }
    EXPECT_EQ(begun.size(), 3u);
}

TEST_F(PagedList, AShortDragReturnsWhereItBeganAndKeepsThePage) {
    Make(10);
    list->SetScrollIndex(3, true);
    // No frame has run since the call, so passing true puts the list on the page at once: 3 / 6 =
    // 0.5.
    ASSERT_NEAR(Position(), 0.5f, 1e-4);
    Drag(0.5f, 0.5f + 0.008f);  // under 1/6 × 0.1 × 0.5 = 0.00833
    EXPECT_EQ(list->curIndex(), 3);
    EXPECT_FLOAT_EQ(list->targetPos(), 0.5f);
    Frames(40);
    EXPECT_NEAR(Position(), 0.5f, 1e-4);
    // One event for the whole test, the jump and the return taken together.
    EXPECT_EQ(ended, std::vector<int>{3});
}

TEST_F(PagedList, NextIndexAtTheLastPageSettlesOnThatPage) {
    Make(10);
    list->SetScrollIndex(6, true);
    // Off the page by 0.03, so that NextIndex has something to settle although there is no page 7.
    scroll->SetHorizontalNormalizedPosition(0.97f);
    list->NextIndex();
    EXPECT_EQ(list->curIndex(), 6);
    EXPECT_TRUE(list->isReleasing());
    Frames(40);
    EXPECT_NEAR(Position(), 1, 1e-4);
    // Steps back to the previous page, 6 to 5; it does not go to the final one.
    list->LastIndex();
    EXPECT_EQ(list->curIndex(), 5);
    list->SetScrollIndex(9, false);  // outside the pages: only settles to the current target
    EXPECT_EQ(list->curIndex(), 5);
}

TEST_F(PagedList, NoMoreItemsThanShownIsOnePage) {
    // Three items are fewer than the four shown, so the step is 0 and not a fraction of 3 - 4. The
    // content is still 300 wide in a 100-wide view, so it can be dragged to 0.6.
    Make(3);
    EXPECT_EQ(list->eachPos(), 0);
    Drag(0, 0.6f);
    EXPECT_EQ(list->curIndex(), 0);
    EXPECT_EQ(list->targetPos(), 0);
    list->NextIndex();
    Frames(40);
    EXPECT_EQ(list->curIndex(), 0);
    // Guards against a division by the zero step reaching the scroll position.
    EXPECT_TRUE(std::isfinite(Position()));
    EXPECT_FALSE(ended.empty());
}

TEST(PagedListAlone, WithoutAScrollViewNothingIsDone) {
    Engine::World world;
    // No scroll view is assigned or present on the object, so each call below must return without
    // touching one.
    auto& list = GameObject::Create("Lonely", nullptr, true).AddComponent<RegularScrollRect>();
    world.Step(0.02);
    PointerEventData data{nullptr};
    list.OnBeginDrag(data);
    list.OnEndDrag(data);
    list.NextIndex();
    list.SetScrollIndex(1, true);
    world.Step(0.02);
    EXPECT_EQ(list.allNum(), 0);
    EXPECT_EQ(list.curIndex(), 0);
    EXPECT_FALSE(list.isReleasing());
}

TEST_F(PagedList, ItemsShrinkWithTheirDistanceFromTheCentre) {
    Make(3, true);  // the first child is the content, its pivot at the view's left edge
    const float c = view.transform().position().x;
    // The scale falls evenly from 1 at the centre to 0.8 at this distance, so half of it gives 1 -
    // 0.2 * 0.5 = 0.9 on either side.
    const float reach = std::abs(c - content->position().x);  // where the scale is sizeScale, 0.8
    ASSERT_GT(reach, 0);
    struct Case {
        int item;
        float offset, scale;
    } cases[] = {{0, -0.5f, 0.9f}, {1, 0, 1.0f}, {2, 0.5f, 0.9f}};
    for (const auto& c2 : cases) content->GetChild(c2.item)->SetPosition({c + c2.offset * reach, 0, 0});
    // The scales are worked out in the frame, so the items must be placed before it.
    Frames(1);
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.item);
        EXPECT_NEAR(content->GetChild(c2.item)->localScale().x, c2.scale, 1e-4);
    }
}
