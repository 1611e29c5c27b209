// The carousel: its layout on the ellipse, names, wrapping, snapping and the automatic turn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/EventData.h"
#include "ui/CircleList.h"

using Engine::GameObject;
using Engine::RectTransform;
using Engine::EventSystems::PointerEventData;

namespace {

// Steps a carousel by hand and checks where its items stand, which one is in front and when a turn
// reports its end. The fixture replaces both clocks of the list with its own fields, so a test
// decides how much time a frame brings. A test adds items, starts a turn by target index or by
// drag, runs frames, then reads the angle, the item transforms and the indexes gathered in placed.
// Expected angles rest on two rules: the angle stays within one turn, and the step is one turn
// divided by the item count.
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

struct Carousel : ::testing::Test {
    Engine::World world;
    GameObject& root = GameObject::Create("Carousel", nullptr, true);
    CircleList& list = root.AddComponent<CircleList>();
    // The clocks read these fields at each call, so a change in the middle of a test counts from
    // the next frame. gameDelta is also the step that Frames hands to the world.
    double realDelta = 0.02, gameDelta = 0.02;
    std::vector<int> placed;

    void SetUp() override {
        list.SetClocks([this] { return realDelta; }, [this] { return gameDelta; });
        list.onToPlace.AddListener([this](int index) { placed.push_back(index); });
    }
    RectTransform* Item(const std::string& name) {
        return GameObject::Create(name, nullptr, true).rectTransform();
    }
    void AddFour() {
        for (int i = 0; i < 4; ++i) list.AddItem(Item("x"));
    }
    RectTransform& At(int i) { return *list.ItemTransformList()[i]; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(gameDelta);
    }
};

}  // namespace

TEST_F(Carousel, FourItemsStandOnTheEllipseWithTheFrontOneLargest) {
    AddFour();
    // The side items stand in the back half, at y 293.9 and not 0, though the step is a quarter
    // turn. 404.5² + 293.9² is about 500², so they are as far from the centre as the front item.
    struct Case {
        int index;
        float x, y, scale;
    } cases[] = {{0, 0, -500, 1}, {1, -404.5f, 293.9f, 0.44f}, {2, 0, 500, 0.2f}, {3, 404.5f, 293.9f, 0.44f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(At(c.index).anchoredPosition().x, c.x, 0.1);
        EXPECT_NEAR(At(c.index).anchoredPosition().y, c.y, 0.1);
        EXPECT_NEAR(At(c.index).localScale().x, c.scale, 1e-3);
        EXPECT_NEAR(At(c.index).localScale().z, c.scale, 1e-3);
    }
    EXPECT_EQ(list.GetCurIndex(), 0);
    // Child order differs from list order: item 0 is first in the list yet last of the four
    // children.
    EXPECT_EQ(root.transform().GetChild(3), &At(0));  // the largest is drawn last
    EXPECT_FLOAT_EQ(list.deltaAngle(), kTwoPi / 4);
}

TEST_F(Carousel, AddItemNamesItemsInOrderAndInsertItemKeepsTheName) {
    for (int i = 0; i < 3; ++i) list.AddItem(Item("x"));
    EXPECT_EQ(At(0).gameObject().name(), "item0");
    EXPECT_EQ(At(1).gameObject().name(), "item1");
    EXPECT_EQ(At(2).gameObject().name(), "item2");
    // The old item 1 moves to index 2 without a new name, so after an insert a name no longer
    // tells the index.
    list.InsertItem(1, Item("mine"));
    EXPECT_EQ(At(1).gameObject().name(), "mine");
    EXPECT_EQ(At(2).gameObject().name(), "item1");
    EXPECT_EQ(&At(1).gameObject().transform().parent()->gameObject(), &root);
    EXPECT_FLOAT_EQ(list.deltaAngle(), kTwoPi / 4);
}

TEST_F(Carousel, InsertItemOutsideTheListThrowsAndChangesNothing) {
    AddFour();
    // With four items the valid indexes are 0 to 4, so -1 and 5 are the nearest ones outside.
    for (int index : {-1, 5}) {
        SCOPED_TRACE(index);
        RectTransform* extra = Item("extra");
        EXPECT_THROW(list.InsertItem(index, extra), std::out_of_range);
        EXPECT_EQ(list.ItemTransformList().size(), 4u);
        // A refused item must not be left hanging under the carousel.
        EXPECT_EQ(extra->parent(), nullptr);
    }
    list.InsertItem(4, Item("end"));  // the end is inside
    EXPECT_EQ(At(4).gameObject().name(), "end");
}

TEST_F(Carousel, RotationWrapsIntoOneTurn) {
    struct Case {
        // 6.0 + 0.5 passes the end and gives about 0.217, 0.1 - 0.3 passes zero and gives about
        // 6.083, and two whole turns must both be taken off to return to 1.
        float start, delta, expected;
    } cases[] = {{6.0f, 0.5f, 6.5f - kTwoPi}, {0.1f, -0.3f, kTwoPi - 0.2f}, {1, 2 * kTwoPi, 1}};
    for (const auto& c : cases) {
        // The angle carries over from the case before, so the difference is added to reach this
        // start.
        list.AddToRotateAngle(c.start - list.rotateAngle());
        EXPECT_NEAR(list.AddToRotateAngle(c.delta), c.expected, 1e-4);
        EXPECT_GE(list.rotateAngle(), 0);
        EXPECT_LT(list.rotateAngle(), kTwoPi);
    }
}

TEST_F(Carousel, WithoutItemsTheStepIsZeroAndASnapTargetsZero) {
    PointerEventData data{nullptr};
    list.OnBeginDrag(data);
    list.AddToRotateAngle(1.0f);
    list.OnEndDrag(data);
    EXPECT_EQ(list.deltaAngle(), 0);
    // 40 frames are 0.8 s, enough for the 0.5 s settle from 1 back to 0. Dividing by the zero step
    // would leave a NaN or an infinity here.
    Frames(40);
    EXPECT_NEAR(list.rotateAngle(), 0, 1e-6);
    EXPECT_TRUE(std::isfinite(list.rotateAngle()));
    list.AddItem(Item("x"));
    list.RemoveItem(&At(0));
    EXPECT_TRUE(list.ItemTransformList().empty());
}

TEST_F(Carousel, SetTargetAtTheCurrentTargetPlacesAtOnceWithoutTurning) {
    AddFour();
    list.IsAutoMove = false;
    list.SetTargetPosByIndex(0);
    EXPECT_EQ(placed, std::vector<int>{0});
    EXPECT_FALSE(list.IsAutoMove);
    EXPECT_EQ(list.rotateAngle(), 0);
}

TEST_F(Carousel, SetTargetOutsideTheListIsIgnored) {
    AddFour();
    list.IsAutoMove = false;
    // Unlike InsertItem, a bad index here does not throw; it neither starts a turn nor reports a
    // placement.
    list.SetTargetPosByIndex(7);
    list.SetTargetPosByIndex(-1);
    EXPECT_FALSE(list.IsAutoMove);
    EXPECT_TRUE(placed.empty());
}

TEST_F(Carousel, TheAutomaticTurnBringsTheTargetToTheFrontAndSettles) {
    AddFour();
    list.IsAutoMove = false;
    list.SetTargetPosByIndex(2);
    EXPECT_TRUE(list.IsAutoMove);
    // Half a turn takes π / 3, about 1.05 s, so with the settle some 1.55 s of the 4 s run are
    // needed.
    Frames(200);  // 3 rad/s in real time over half a turn, then a 0.5 s settle
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back(), 2);
    EXPECT_EQ(list.GetCurIndex(), 2);
    EXPECT_NEAR(At(2).anchoredPosition().x, 0, 0.5);
    EXPECT_NEAR(At(2).anchoredPosition().y, -500, 0.5);
    EXPECT_FALSE(list.IsAutoMove);
}

TEST_F(Carousel, TheTurnRunsOnRealTimeAndTheSettleOnGameTime) {
    AddFour();
    list.IsAutoMove = false;
    gameDelta = 0;  // paused game: the automatic turn still moves, the settle does not progress
    list.SetTargetPosByIndex(1);
    world.Step(0);
    // One frame turns 3 × 0.02 = 0.06 rad back from 0, which wraps to about 6.223.
    EXPECT_NEAR(list.rotateAngle(), kTwoPi - 3 * 0.02f, 1e-4);  // item 1 is reached turning backwards
    // These frames bring 4 s of real time, and the quarter turn needs about 0.52 s, so only the
    // settle is still waiting.
    for (int i = 0; i < 200; ++i) world.Step(0);
    EXPECT_FALSE(list.IsAutoMove);
    EXPECT_TRUE(list.isReleasing());
    EXPECT_TRUE(placed.empty());
    gameDelta = 0.02;
    Frames(40);
    EXPECT_EQ(placed, std::vector<int>{1});
}

TEST_F(Carousel, TheAutomaticTurnEndsWhenItsTargetIsGone) {
    AddFour();
    list.IsAutoMove = false;
    list.SetTargetPosByIndex(3);
    // The last item goes first, so that index 2 still names the item meant by the next line.
    list.RemoveItem(&At(3));
    list.RemoveItem(&At(2));
    Frames(3);
    EXPECT_FALSE(list.IsAutoMove);
}

TEST_F(Carousel, ADragTurnsAlongTheTangentAndSnapsForwardOnRelease) {
    AddFour();
    list.IsAutoMove = false;
    int begins = 0;
    // A single call that passes 0 makes the sum 1, so one number checks both the count and the
    // argument.
    list.onBegin.AddListener([&](int v) { begins += 1 + v; });
    PointerEventData data{nullptr};
    list.OnBeginDrag(data);
    EXPECT_EQ(begins, 1);
    data.position = {0, -500};  // below the centre (the object has no canvas: screen = local)
    data.delta = {-100, 0};     // tangent there is (-1, 0): the turn is +100 × 3 × 0.005
    list.OnDrag(data);
    EXPECT_NEAR(list.rotateAngle(), 1.5f, 1e-4);
    list.OnEndDrag(data);
    Frames(60);
    // 1.5 rad is 0.955 of a step, and rounding up gives one whole step, about 1.571.
    EXPECT_NEAR(list.rotateAngle(), kTwoPi / 4, 1e-4);  // rounded up: the drag went forward
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.back(), list.GetCurIndex());
}

TEST_F(Carousel, ADragAtTheCentreTurnsNothing) {
    AddFour();
    PointerEventData data{nullptr};
    list.OnBeginDrag(data);
    data.position = {0, 0};
    // The pointer moves, but at the centre there is no tangent for the movement to follow.
    data.delta = {50, 50};
    list.OnDrag(data);
    EXPECT_EQ(list.rotateAngle(), 0);
}

TEST_F(Carousel, UpdateItemTakesTheActiveChildrenInOrder) {
    GameObject::Create("a", &root, true);
    GameObject::Create("b", &root, true).SetActive(false);
    GameObject::Create("c", &root, true);
    list.UpdateItem();
    ASSERT_EQ(list.ItemTransformList().size(), 2u);
    EXPECT_EQ(At(0).gameObject().name(), "a");
    EXPECT_EQ(At(1).gameObject().name(), "c");
    // The hidden child does not count towards the step: two items stand half a turn apart.
    EXPECT_FLOAT_EQ(list.deltaAngle(), kTwoPi / 2);
}
