// A RectMask2D also clips the pointer: below it, graphics are hit only where the mask lets them be drawn.
#include <gtest/gtest.h>

#include "UiScene.h"
#include "engine/ui/RectMask2D.h"

using namespace Engine;

namespace {

TEST(RectMask2D, GraphicsBelowItAreHitOnlyInsideItsRectangle) {
    UiTest::UiScene scene;
    scene.Events();
    GameObject& canvas = scene.Canvas("Canvas");
    GameObject& view = scene.Box("View", canvas, {0, 0}, {60, 40}, false);  // x 70..130, y 30..70
    view.AddComponent<UI::RectMask2D>();
    scene.Box("Content", view, {30, 0}, {120, 80});   // x 70..190 would reach past the mask
    scene.Box("Beside", canvas, {-80, 0}, {20, 20});  // not below the mask
    struct Case {
        Vector2 at;
        const char* hit;
    } cases[] = {
        {{100, 50}, "Content"}, {{129, 69}, "Content"}, {{70, 30}, "Content"}, {{130, 50}, ""},
        {{160, 50}, ""},        {{100, 70}, ""},        {{20, 50}, "Beside"},
    };
    for (const Case& c : cases) EXPECT_EQ(scene.TopmostAt(c.at), c.hit) << c.at.x << "," << c.at.y;
    view.GetComponent<UI::RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(scene.TopmostAt({160, 50}), "Content");
}

}  // namespace
