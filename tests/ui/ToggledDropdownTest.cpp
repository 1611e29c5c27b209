// The toggled dropdown: its marker flips when the list opens and when its blocker goes, and the blocker
// lies on the interface layer.
#include <gtest/gtest.h>

#include "engine/DropdownScene.h"
#include "engine/ui/Toggle.h"
#include "ui/ToggledDropdown.h"

using namespace UiTest;

namespace {

struct Marked {
    DropdownScene<ToggledDropdown> d;
    UI::Toggle* marker = nullptr;
    std::vector<bool> heard;
    Marked() {
        marker = &GameObject::Create("Marker", d.canvas, true).AddComponent<UI::Toggle>();
        marker->onValueChanged.AddListener([this](bool on) { heard.push_back(on); });
        d.dropdown->marker = marker;
        d.s.Frame();
    }
};

}  // namespace

TEST(ToggledDropdown, TheMarkerFlipsOnOpeningAndWhenTheBlockerGoes) {
    Marked m;
    m.d.s.Tap({100, 85});
    ASSERT_TRUE(m.d.dropdown->IsExpanded());
    EXPECT_TRUE(m.marker->isOn());
    EXPECT_EQ(m.d.dropdown->blocker()->layer(), ToggledDropdown::kInterfaceLayer);
    m.d.s.Tap({5, 5});  // outside: the blocker hides the list
    EXPECT_FALSE(m.d.dropdown->IsExpanded());
    EXPECT_FALSE(m.marker->isOn());

    m.d.s.Tap({100, 85});
    EXPECT_TRUE(m.marker->isOn());
    m.d.s.Tap(m.d.ScreenOf(m.d.Item(1)));  // a choice closes it too
    EXPECT_EQ(m.d.dropdown->value(), 1);
    EXPECT_FALSE(m.marker->isOn());
    EXPECT_EQ(m.heard, (std::vector<bool>{true, false, true, false}));
}

TEST(ToggledDropdown, AClickThatOpensNothingLeavesTheMarker) {
    Marked m;
    m.d.dropdown->interactable = false;
    m.d.s.Tap({100, 85});
    EXPECT_FALSE(m.d.dropdown->IsExpanded());
    EXPECT_FALSE(m.marker->isOn());
    m.d.dropdown->interactable = true;
    m.d.s.Tap({100, 85});
    EXPECT_TRUE(m.marker->isOn());
    // Disabling the dropdown destroys its blocker: the marker tells closed again.
    m.d.dropdown->SetEnabled(false);
    EXPECT_FALSE(m.marker->isOn());
    EXPECT_TRUE(m.heard.size() == 2u);
}

TEST(ToggledDropdown, WithoutAMarkerItIsAPlainDropdownWithItsBlockerOnTheInterfaceLayer) {
    DropdownScene<ToggledDropdown> d;
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    EXPECT_EQ(d.dropdown->blocker()->layer(), 5);
    d.s.Tap(d.ScreenOf(d.Item(2)));
    EXPECT_EQ(d.changes, (std::vector<int>{2}));
}
