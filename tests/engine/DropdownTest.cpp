// The dropdown: its list over a blocker, choosing an item, hiding by a tap outside, the value's clamping and
// its one event per change, and the caption.
#include <gtest/gtest.h>

#include "DropdownScene.h"

using namespace UiTest;

TEST(Dropdown, ATapShowsTheListOverABlockerAndATapOutsideHidesIt) {
    DropdownScene<> d;
    EXPECT_FALSE(d.templateObject->activeSelf());
    EXPECT_EQ(d.caption->text, "A");
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    GameObject& list = *d.dropdown->list();
    GameObject& blocker = *d.dropdown->blocker();
    EXPECT_EQ(list.name(), "Dropdown List");
    // Both the root canvas's last children, the list over the blocker.
    const auto& top = d.canvas->children();
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[top.size() - 1], &list);
    EXPECT_EQ(top[top.size() - 2], &blocker);
    EXPECT_FALSE(d.templateObject->activeSelf());

    ASSERT_EQ(d.dropdown->items().size(), 3u);
    const char* names[] = {"Item 0: A", "Item 1: B", "Item 2: C"};
    for (int i = 0; i < 3; ++i) {
        GameObject& item = d.Item(i);
        EXPECT_EQ(item.name(), names[i]);
        EXPECT_TRUE(item.activeInHierarchy());
        EXPECT_EQ(item.GetComponentInChildren<UI::Text>()->text, std::string(1, char('A' + i)));
        EXPECT_EQ(item.GetComponent<UI::Toggle>()->isOn(), i == 0);
    }
    // Top down, 20 apart, the first where the template's item stood; the list shrunk to three items.
    EXPECT_NEAR(d.ScreenOf(d.Item(0)).y, 60, 1e-3);
    EXPECT_NEAR(d.ScreenOf(d.Item(1)).y, 40, 1e-3);
    EXPECT_NEAR(d.ScreenOf(d.Item(2)).y, 20, 1e-3);
    EXPECT_NEAR(list.rectTransform()->rect().height, 60, 1e-3);

    EXPECT_EQ(d.s.TopmostAt({5, 5}), "Blocker");
    EXPECT_EQ(d.s.TopmostAt({100, 85}), "Blocker");  // the dropdown itself lies under the blocker
    EXPECT_EQ(d.s.TopmostAt(d.ScreenOf(d.Item(1))), "Item 1: B");

    d.s.Tap({5, 5});
    EXPECT_FALSE(d.dropdown->IsExpanded());
    EXPECT_EQ(d.dropdown->blocker(), nullptr);
    d.s.Frame();
    EXPECT_EQ(d.canvas->children().back()->name(), "Dropdown");  // list and blocker gone
    EXPECT_EQ(d.s.TopmostAt({5, 5}), "");
    EXPECT_TRUE(d.changes.empty());
    EXPECT_EQ(d.dropdown->value(), 0);

    d.s.Tap({100, 85});  // shows again
    EXPECT_TRUE(d.dropdown->IsExpanded());
}

TEST(Dropdown, ChoosingAnItemSetsTheValueOnceAndHidesTheList) {
    DropdownScene<> d;
    d.s.Tap({100, 85});
    d.s.Tap(d.ScreenOf(d.Item(2)));
    EXPECT_EQ(d.changes, (std::vector<int>{2}));
    EXPECT_EQ(d.dropdown->value(), 2);
    EXPECT_EQ(d.caption->text, "C");
    EXPECT_FALSE(d.dropdown->IsExpanded());
    EXPECT_EQ(d.dropdown->blocker(), nullptr);
    d.s.Frame();
    EXPECT_EQ(d.s.TopmostAt({5, 5}), "");

    // The chosen item again: its toggle turns off under the tap, yet it stays the choice and nothing fires.
    d.s.Tap({100, 85});
    EXPECT_TRUE(d.dropdown->items().at(2)->isOn());
    d.s.Tap(d.ScreenOf(d.Item(2)));
    EXPECT_EQ(d.changes, (std::vector<int>{2}));
    EXPECT_EQ(d.dropdown->value(), 2);
    EXPECT_FALSE(d.dropdown->IsExpanded());
}

TEST(Dropdown, TheValueIsClampedIntoTheOptionsAndHeardOncePerChange) {
    DropdownScene<> d;
    d.dropdown->SetValue(99);
    EXPECT_EQ(d.dropdown->value(), 2);
    d.dropdown->SetValue(99);  // clamped to the value it has: no change
    d.dropdown->SetValue(2);
    EXPECT_EQ(d.changes, (std::vector<int>{2}));
    d.dropdown->SetValue(-4);
    EXPECT_EQ(d.dropdown->value(), 0);
    EXPECT_EQ(d.changes, (std::vector<int>{2, 0}));
    d.dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(d.caption->text, "B");
    EXPECT_EQ(d.changes.size(), 2u);

    d.dropdown->ClearOptions();
    EXPECT_EQ(d.dropdown->value(), 0);
    EXPECT_EQ(d.caption->text, "");
    d.dropdown->SetValue(3);  // nothing to choose from
    EXPECT_EQ(d.dropdown->value(), 0);
    EXPECT_EQ(d.changes.size(), 2u);
    d.dropdown->AddOptions(std::vector<std::string>{"X"});
    EXPECT_EQ(d.caption->text, "X");

    // With no options the list shows no items, and still closes.
    d.dropdown->ClearOptions();
    d.s.Tap({100, 85});
    EXPECT_TRUE(d.dropdown->IsExpanded());
    EXPECT_TRUE(d.dropdown->items().empty());
    d.s.Tap({5, 5});
    EXPECT_FALSE(d.dropdown->IsExpanded());
}

TEST(Dropdown, ShowsNothingWhenItCannotOrMayNot) {
    DropdownScene<> d;
    d.dropdown->interactable = false;
    d.s.Tap({100, 85});
    EXPECT_FALSE(d.dropdown->IsExpanded());
    d.dropdown->interactable = true;

    // A template without an item.
    GameObject* item = d.templateObject->children().front()->children().front();
    item->GetComponent<UI::Toggle>()->SetEnabled(false);
    Object::DestroyImmediate(item->GetComponent<UI::Toggle>());
    d.dropdown->Show();
    EXPECT_FALSE(d.dropdown->IsExpanded());
    EXPECT_EQ(d.dropdown->blocker(), nullptr);
}

TEST(Dropdown, DisablingItHidesTheList) {
    DropdownScene<> d;
    d.dropdown->Show();
    ASSERT_TRUE(d.dropdown->IsExpanded());
    d.dropdown->SetEnabled(false);
    EXPECT_FALSE(d.dropdown->IsExpanded());
    d.s.Frame();
    EXPECT_EQ(d.s.TopmostAt({5, 5}), "");
}

TEST(Dropdown, AListThatWouldLeaveTheCanvasOpensTheOtherWay) {
    DropdownScene<> d;
    // Near the bottom the list (70 high, 45 below the dropdown's centre) would reach below the screen.
    d.dropdown->gameObject().rectTransform()->SetAnchoredPosition({0, -35});
    d.s.Frame();
    d.s.Tap({100, 15});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    // Above the dropdown instead: its three items top down at screen y 80, 60 and 40.
    EXPECT_NEAR(d.ScreenOf(d.Item(0)).y, 80, 1e-3);
    EXPECT_NEAR(d.ScreenOf(d.Item(2)).y, 40, 1e-3);
    d.s.Tap(d.ScreenOf(d.Item(1)));
    EXPECT_EQ(d.dropdown->value(), 1);
    // The template keeps its own placement: shown again at the top, the list opens below.
    d.dropdown->gameObject().rectTransform()->SetAnchoredPosition({0, 35});
    d.s.Frame();
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    EXPECT_NEAR(d.ScreenOf(d.Item(0)).y, 60, 1e-3);
}

TEST(Dropdown, DestroyingItWhileShownTakesTheListAndTheBlockerWithIt) {
    DropdownScene<> d;
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    const size_t before = d.canvas->children().size();
    Object::Destroy(&d.dropdown->gameObject());
    d.s.Frame();
    EXPECT_EQ(d.canvas->children().size(), before - 3);  // the dropdown, its list and its blocker
    EXPECT_EQ(d.s.TopmostAt({5, 5}), "");
    d.s.Tap({5, 5});  // nothing left to answer it
}

namespace {
// A dropdown whose second item cannot be made.
struct SecondItemFails : UI::Dropdown {
    int made = 0;
    GameObject& CreateItem(GameObject& itemTemplate) override {
        if (++made == 2) throw std::runtime_error("no second item");
        return Dropdown::CreateItem(itemTemplate);
    }
};
}  // namespace

TEST(Dropdown, AnItemThatCannotBeMadeIsLeftOutAndTheOthersKeepTheirOptions) {
    DropdownScene<SecondItemFails> d;
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    ASSERT_EQ(d.dropdown->items().size(), 2u);
    EXPECT_EQ(d.Item(1).name(), "Item 2: C");
    d.s.Tap(d.ScreenOf(d.Item(1)));
    EXPECT_EQ(d.changes, (std::vector<int>{2}));
    EXPECT_EQ(d.caption->text, "C");
}
