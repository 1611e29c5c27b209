// A shown dropdown list is drawn over everything else on its canvas, through its own child graphics, and
// gone again once hidden.
#include <gtest/gtest.h>

#include "engine/DropdownScene.h"
#include "engine/render/UIRenderer.h"

using namespace UiTest;
using Engine::Render::Color32;

TEST(DropdownPixels, TheShownListCoversLaterSiblingsUntilHidden) {
    DropdownScene<> d;
    // The template's item is red; a blue cover drawn after the dropdown lies where the list will show.
    GameObject& item = *d.templateObject->children().front()->children().front();
    item.GetComponent<UI::Image>()->color = {1, 0, 0, 1};
    GameObject& cover = d.s.Box("Cover", *d.canvas, {0, -20}, {200, 60});
    cover.GetComponent<UI::Image>()->color = {0, 0, 1, 1};
    cover.GetComponent<UI::Image>()->raycastTarget = false;
    auto draw = [] {
        Engine::Render::UIRenderer renderer(200, 100);
        renderer.Draw(Engine::World::Current());
        return renderer.ReadPixels();
    };
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Items at screen y 60, 40 and 20 (rows 40, 60 and 80 from the top), x 60..140.
    EXPECT_EQ(draw().At(65, 60), blue);
    d.s.Tap({100, 85});
    ASSERT_TRUE(d.dropdown->IsExpanded());
    Engine::Render::PixelImage open = draw();
    for (int row : {40, 60, 79}) EXPECT_EQ(open.At(65, row), red) << "row " << row;
    EXPECT_EQ(open.At(30, 60), blue);  // beside the list the cover shows
    d.s.Tap({5, 5});
    d.s.Frame();
    EXPECT_EQ(draw().At(65, 60), blue);
}
