// The layout and effect helpers scenes carry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "ui/ChainedReveal.h"
#include "ui/Components.h"
#include "ui/CopyRectTransform.h"
#include "ui/EffectHelpers.h"
#include "ui/SmallToggleGroup.h"
#include "ui/ToggleEnable.h"

using Engine::GameObject;

// Checks small scene helpers one by one, each test that needs objects building them in a world of
// its own. Pure conversions are run through tables of values that include NaN and numbers too
// large for the result. Components are put on hand-made objects and driven by steps of 0.02 s, so
// an animation is checked by counting frames against its length. Helpers that gather their items
// on the first step need the children in place before it, and some tests then call the helper's
// methods directly.
TEST(SortingOrderDynamitor, OrderIsMinusTheHeightWithItsFractionDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float y;
        int order;
    };
    // The fraction is dropped towards zero, so 0.9 and -0.9 both give 0 and -2.5 gives 2. The
    // result is held to the signed 16-bit range, -32768 to 32767, and NaN gives 0.
    for (Case c : {Case{0.9f, 0}, Case{-0.9f, 0}, Case{-1.2f, 1}, Case{3.7f, -3}, Case{-2.5f, 2},
                   Case{nan, 0}, Case{1e9f, -32768}, Case{-1e9f, 32767}})
        EXPECT_EQ(SortingOrderDynamitor::OrderFor(c.y), c.order) << c.y;
}

TEST(SortingOrderDynamitor, SetsItsRendererAfterTheFrameUpdates) {
    Engine::World world;
    auto& go = GameObject::Create("Unit");
    auto& renderer = go.AddComponent<Engine::MeshRenderer>();
    go.AddComponent<SortingOrderDynamitor>();
    go.transform().SetLocalPosition({0, -1.2f, 0});
    world.Step(0.02);
    EXPECT_EQ(renderer.sortingOrder(), 1);
}

TEST(SliderText, WritesTheValueRoundedDown) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        const char* text;
    };
    // This rounds down, not towards zero, so -0.5 becomes -1. Values beyond a 32-bit int stop at
    // its limits and NaN becomes 0; in C++ a plain cast of such floats is undefined.
    for (Case c : {Case{2.9f, "2"}, Case{-0.5f, "-1"}, Case{0, "0"}, Case{nan, "0"},
                   Case{1e20f, "2147483647"}, Case{-1e20f, "-2147483648"}})
        EXPECT_EQ(SliderText::Format(c.value), c.text) << c.value;
}

TEST(Rotate, TurnsAHundredDegreesASecondAboutTheVerticalAxis) {
    Engine::World world;
    auto& go = GameObject::Create("Spinner");
    go.transform().SetLocalEulerAngles({10, 20, 0});
    go.AddComponent<Rotate>();
    // 50 steps of 0.02 s make one second, so the angle goes from 20 to 120.
    for (int i = 0; i < 50; ++i) world.Step(0.02);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 120, 1e-3);
    EXPECT_EQ(go.transform().localEulerAngles().x, 10);
}

TEST(IpadFitMgr, HidesBothCoverBarsWhenCreated) {
    Engine::World world;
    UI::RegisterComponents();
    // The fields name scene objects, and the loader turns these names into references to Up and
    // Down.
    Engine::SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Up"}, {"name": "Down"},
        {"name": "Fit", "components": [{"type": "IpadFitMgr",
          "fields": {"zhedang_up": "Up", "zhedang_down": "Down"}}]}]})"));
    // Find passes over inactive objects, so null is the sign that the bar is hidden.
    EXPECT_EQ(GameObject::Find("Up"), nullptr);
    EXPECT_EQ(GameObject::Find("Down"), nullptr);
    EXPECT_FALSE(IpadFitMgr::IsIpad());
}

TEST(ToggleEnable, TypeTwoSlidesTheFirstChildrenOfEvenItemsFromTheSecondEnableOn) {
    Engine::World world;
    auto& panel = GameObject::Create("Panel", nullptr, true);
    // Of five items those at 0, 2 and 4 are chosen, and their inner objects start at x 0, 20 and
    // 40.
    for (int i = 0; i < 5; ++i) {
        auto& item = GameObject::Create("Item" + std::to_string(i), &panel, true);
        GameObject::Create("Inner", &item, true).transform().SetLocalPosition({float(10 * i), 5, 0});
    }
    auto& slide = panel.AddComponent<ToggleEnable>();
    world.Step(0.02);  // Start: the items are chosen now, after the first enable
    ASSERT_EQ(slide.anime.size(), 3u);
    EXPECT_EQ(&slide.anime[1]->gameObject(), panel.children()[2]->children()[0]);
    // Each start place lies 250 to the left of where the child stood: 40 - 250 = -210 for the
    // third.
    EXPECT_EQ(slide.pos[2].x, 40 - 250);
    panel.SetActive(false);
    // Disabling puts the children back at their start places, ready for the next enable; the first
    // one's is 0 - 250.
    EXPECT_EQ(slide.anime[0]->localPosition().x, -250);
    panel.SetActive(true);
    // 20 steps are 0.4 s, enough for the 0.3 s of moves. All end at x 0, not at the 20 and 40 they
    // had at first.
    for (int i = 0; i < 20; ++i) world.Step(0.02);  // three 0.1 s moves, one after another
    for (auto& rect : slide.anime) EXPECT_NEAR(rect->localPosition().x, 0, 1e-5);
    EXPECT_EQ(panel.children()[1]->children()[0]->transform().localPosition().x, 10);  // not chosen
}

TEST(CopyRectTransform, GivesImagesOfOnePictureTheFirstOnesLayoutKeepingTheirHeights) {
    Engine::World world;
    auto& canvas = GameObject::Create("Canvas", nullptr, true);
    std::vector<Engine::RectTransform*> rects;
    for (int i = 0; i < 4; ++i) {
        auto& go = GameObject::Create("I" + std::to_string(i), &canvas, true);
        // Three images share a picture and the fourth has its own, which makes one group to align
        // and one image with nothing to copy from.
        go.AddComponent<Engine::UI::Image>().sprite = i < 3 ? "star.png" : "moon.png";
        go.AddComponent<CopyRectTransformItem>();
        auto* r = go.rectTransform();
        r->SetAnchoredPosition({float(i * 100), float(i)});
        r->SetSizeDelta({float(10 + i), float(20 + i)});
        r->SetPivot({0.1f * float(i), 0.5f});
        rects.push_back(r);
    }
    // It has the shared picture but no CopyRectTransformItem, so it must neither give nor take a
    // layout.
    auto& other = GameObject::Create("Unmarked", &canvas, true);
    other.AddComponent<Engine::UI::Image>().sprite = "star.png";
    other.rectTransform()->SetSizeDelta({99, 99});
    canvas.AddComponent<CopyRectTransform>();
    world.Step(0.02);
    for (int i : {1, 2}) {
        EXPECT_EQ(rects[i]->anchoredPosition(), rects[0]->anchoredPosition()) << i;
        EXPECT_EQ(rects[i]->pivot(), rects[0]->pivot()) << i;
        // The width 10 comes from the first image, while the heights 21 and 22 are their own.
        EXPECT_EQ(rects[i]->sizeDelta(), (Engine::Vector2{10, float(20 + i)})) << i;
    }
    EXPECT_EQ(rects[3]->anchoredPosition(), (Engine::Vector2{300, 3}));  // alone with its picture
    EXPECT_EQ(other.rectTransform()->sizeDelta(), (Engine::Vector2{99, 99}));
}

TEST(ChainedReveal, EachItemTurnsOnTheNextAndAReopenedListStartsAgain) {
    Engine::World world;
    auto& list = GameObject::Create("List");
    std::vector<GameObject*> reveals;
    for (int i = 0; i < 3; ++i) {
        auto& item = GameObject::Create("Item" + std::to_string(i), &list);
        auto& reveal = GameObject::Create("Reveal", &item);
        reveal.AddComponent<AwakePlayAni>();
        // Only the first reveal starts active; the others wait for the item before them.
        if (i > 0) reveal.SetActive(false);
        reveals.push_back(&reveal);
    }
    // One call moves the chain by one link: the second reveal turns on and the third stays off.
    reveals[0]->GetComponent<AwakePlayAni>()->Show();
    EXPECT_TRUE(reveals[1]->activeSelf());
    EXPECT_FALSE(reveals[2]->activeSelf());
    reveals[2]->GetComponent<AwakePlayAni>()->Show();  // the last item: nothing after it
    // Hiding the list resets the chain to its first state. activeSelf is read because it gives
    // each object's own flag, even under a hidden parent.
    list.SetActive(false);
    EXPECT_TRUE(reveals[0]->activeSelf());
    EXPECT_FALSE(reveals[1]->activeSelf());
    // Without a grandparent: a warning, nothing else.
    GameObject::Create("Lonely").AddComponent<AwakePlayAni>().Show();
}

TEST(ChainedReveal, AlphaRevealsAllButTheLastFoundBelowTheNextItemsSecondChild) {
    Engine::World world;
    auto& list = GameObject::Create("List");
    auto& first = GameObject::Create("Item0", &list);
    // The component must sit two levels below its item: the way goes from Self over Mid to Item0,
    // then to the next sibling Item1 and its child at index 1.
    auto& mid = GameObject::Create("Mid", &first);
    auto& self = GameObject::Create("Self", &mid);
    auto& alpha = self.AddComponent<AwakeAlphaAnime>();
    auto& next = GameObject::Create("Item1", &list);
    // Takes index 0, so that One becomes the second child.
    GameObject::Create("Zero", &next);
    auto& second = GameObject::Create("One", &next);
    std::vector<GameObject*> hidden;
    for (int i = 0; i < 3; ++i) {
        auto& go = GameObject::Create("A" + std::to_string(i), &second);
        go.AddComponent<AwakeAlphaAnime>();
        // The targets are inactive, so the search has to include inactive objects to find them.
        go.SetActive(false);
        hidden.push_back(&go);
    }
    alpha.Alpha();
    EXPECT_TRUE(hidden[0]->activeSelf());
    EXPECT_TRUE(hidden[1]->activeSelf());
    // Of the three found, the last one is left as it was.
    EXPECT_FALSE(hidden[2]->activeSelf());
}

TEST(SmallToggleGroup, FoldsInToBackgroundsAt46And92And138AndOutFadingInTurn) {
    Engine::World world;
    auto& group = GameObject::Create("Group", nullptr, true);
    auto& groupAlpha = group.AddComponent<Engine::UI::CanvasGroup>();
    std::vector<Engine::UI::CanvasGroup*> alphas;
    std::vector<Engine::Transform*> backgrounds;
    for (int i = 0; i < 3; ++i) {
        auto& child = GameObject::Create("T" + std::to_string(i), &group, true);
        child.AddComponent<Engine::UI::Toggle>();
        // Each toggle has its own alpha besides the group's: the group's switches at once, these
        // fade one by one.
        alphas.push_back(&child.AddComponent<Engine::UI::CanvasGroup>());
        backgrounds.push_back(&GameObject::Create("Background", &child, true).transform());
    }
    auto& folds = group.AddComponent<SmallToggleGroup>();
    world.Step(0.02);
    ASSERT_EQ(folds.smallToggles.size(), 3u);
    folds.OnClickedToggle(false);
    EXPECT_FALSE(group.activeSelf());
    EXPECT_EQ(groupAlpha.alpha, 0);
    // The group is already inactive, yet the backgrounds must still reach their places, here
    // within 0.06 s.
    for (int i = 0; i < 3; ++i) world.Step(0.02);
    for (int i = 0; i < 3; ++i) {
        // The distance grows by 46 with each toggle: 46, 92 and 138.
        EXPECT_FLOAT_EQ(backgrounds[i]->localPosition().y, 46.0f * float(i + 1)) << i;
        EXPECT_EQ(alphas[i]->alpha, 0) << i;
    }
    folds.OnClickedToggle(true);
    EXPECT_TRUE(group.activeSelf());
    EXPECT_EQ(groupAlpha.alpha, 1);
    for (int i = 0; i < 6; ++i) world.Step(0.02);  // 0.12 s: the first fade and every slide are done
    EXPECT_FLOAT_EQ(alphas[0]->alpha, 1);
    EXPECT_EQ(alphas[2]->alpha, 0);  // the fades come one after another
    for (auto* b : backgrounds) EXPECT_FLOAT_EQ(b->localPosition().y, 0);
    // With these the run is 18 steps, or 0.36 s, by which time all three fades have ended.
    for (int i = 0; i < 12; ++i) world.Step(0.02);
    for (auto* a : alphas) EXPECT_FLOAT_EQ(a->alpha, 1);
}
