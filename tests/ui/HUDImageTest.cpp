// Floating HUD images and texts on an injected real-time clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "ui/HUDImage.h"
#include "ui/HUDText.h"

using Engine::Color;
using Engine::GameObject;

namespace {

// A HUD whose time is the variable now. Tests move it through At, so entries age by the injected
// clock and not by the length of the world's step.
struct HUDImageTest : ::testing::Test {
    Engine::World world;
    double now = 0;
    HUDImage& hud = GameObject::Create("HUD", nullptr, true).AddComponent<HUDImage>();
    void SetUp() override {
        // The lambda reads now at each call, so changing the variable is enough to move time. The
        // clock is set before the first Add, so entries also start on it.
        hud.SetClock([this] { return now; });
        hud.Width = 20;
        hud.Height = 10;
    }
    // Runs one frame at real time `t`.
    void At(double t) {
        // The clock has to move before the step, because the update inside the step reads it.
        now = t;
        world.Step(0.02);
    }
    // Needs one live entry. The EXPECT reports another count but does not return, and front()
    // requires a list that isn't empty.
    const HUDImage::Entry& Only() {
        EXPECT_EQ(hud.live().size(), 1u);
        return hud.live().front();
    }
    Engine::UI::Graphic& ImageOf(const HUDImage::Entry& e) { return *e.Image.get(); }
};

}  // namespace

// An entry added at 0 with a stay of 1 starts moving at 1 s. From there alpha falls to 0 within 1
// s and the drift takes 3 s, so the entry lives until 4 s.
TEST_F(HUDImageTest, DefaultCurvesPopInStayDriftFadeAndFinish) {
    EXPECT_FALSE(hud.isVisible());
    hud.Add(Color{1, 0, 0, 1}, 1);
    EXPECT_TRUE(hud.isVisible());
    const float u = 0.5f / 3;  // half a second into the 3 s drift
    const float v = 1.0f / 3;  // one second into it
    struct Step {
        double time;
        float scale, alpha, drift;
    };
    // The drift is 40 * (3u^2 - 2u^3), where u is the part of the 3 s that has passed. At 1.5 s u
    // is 1/6 and the drift about 2.96, at 2 s about 10.37, at 2.5 s u is 0.5 and the drift 20, at
    // 4 s the full 40.
    for (Step s :
         {Step{0.25, 1, 1, 0}, Step{0.9, 1, 1, 0}, Step{1.5, 1, 0.5f, 40 * (3 * u * u - 2 * u * u * u)},
          Step{2, 1, 0, 40 * (3 * v * v - 2 * v * v * v)}, Step{2.5, 1, 0, 20}, Step{4, 1, 0, 40}}) {
        At(s.time);
        const auto& e = Only();
        auto& image = ImageOf(e);
        EXPECT_NEAR(image.transform().localScale().x, s.scale, 1e-5) << s.time;
        EXPECT_NEAR(image.color.a, s.alpha, 1e-5) << s.time;
        EXPECT_NEAR(e.XOffset, s.drift, 1e-4) << s.time;
        EXPECT_NEAR(e.YOffset, e.XOffset, 1e-6);
        EXPECT_EQ(image.color.r, 1);  // red, green and blue stay as Add set them
        EXPECT_TRUE(hud.isVisible()) << s.time;
    }
    // At exactly 4 s the entry was still live; it ends once the time is past the last key.
    At(4.01);
    EXPECT_FALSE(hud.isVisible());
    // A finished image is kept for reuse and not destroyed.
    EXPECT_EQ(hud.unusedCount(), 1u);
}

// No frame runs here, so the checks see what Add itself sets up: the size from Width and Height
// and the tiny starting scale, before the scale curve is applied.
TEST_F(HUDImageTest, NewImagesStartTinyAndAreNamedByCount) {
    hud.Add(Color{}, 1);
    hud.Add(Color{}, 1);
    ASSERT_EQ(hud.gameObject().children().size(), 2u);
    EXPECT_EQ(hud.gameObject().children()[0]->name(), "0");
    EXPECT_EQ(hud.gameObject().children()[1]->name(), "1");
    auto* rect = hud.gameObject().children()[0]->rectTransform();
    EXPECT_EQ(rect->sizeDelta(), (Engine::Vector2{20, 10}));
    EXPECT_FLOAT_EQ(rect->localScale().x, 0.001f);
}

// Rounding happens at each step of the stack and not on the total. With an offset of 2.5 the
// second entry goes to 2 and the third to 4, where rounding the total would give 5. With 3.5 they
// go to 4 and 8, not 7.
TEST_F(HUDImageTest, StacksLaterMovementStartsAtTheBaseAndRoundsHalvesToEven) {
    struct Case {
        float offset;
        float second, third;
    };
    for (Case c : {Case{30, 30, 60}, Case{2.5f, 2, 4}, Case{3.5f, 4, 8}}) {
        // Each case gets its own world and HUD, so no entries of the case before are left in the
        // stack.
        Engine::World w;
        HUDImage& h = GameObject::Create("HUD", nullptr, true).AddComponent<HUDImage>();
        double t = 0;
        h.SetClock([&t] { return t; });
        h.Offset = {0, c.offset};
        // Movement starts at the time of Add plus the stay, here 10, 30 and 20. Adding them out of
        // order shows that the list is sorted by that start and not by the order of the calls.
        h.Add(Color{}, 10);  // earliest movement start
        h.Add(Color{}, 30);  // latest
        h.Add(Color{}, 20);
        t = 1;  // all at full scale, all still staying
        w.Step(0.02);
        ASSERT_EQ(h.live().size(), 3u);
        // _list is sorted by movement start: stays 10, 20, 30.
        EXPECT_EQ(h.live()[2].Image->transform().localPosition().y, 0) << c.offset;
        EXPECT_EQ(h.live()[1].Image->transform().localPosition().y, c.second) << c.offset;
        EXPECT_EQ(h.live()[0].Image->transform().localPosition().y, c.third) << c.offset;
    }
}

// The sprite is set when an image is created and not when it is reused, so a later change of
// spriteName shows up just in new images.
TEST_F(HUDImageTest, ReusesFinishedImagesLastInFirstOutKeepingTheirPictureAndName) {
    hud.spriteName = "old.png";
    hud.Add(Color{}, 0);
    hud.Add(Color{}, 0);
    // With a stay of 0 the entries end after the 3 s drift, so at 5 s both finish in the same
    // update.
    At(5);  // both finished
    ASSERT_EQ(hud.unusedCount(), 2u);
    hud.spriteName = "new.png";
    hud.Add(Color{0, 1, 0, 1}, 1);
    const auto& reused = Only();
    EXPECT_EQ(reused.Image->gameObject().name(), "0");  // the last finished ("0" was finished last)
    EXPECT_EQ(dynamic_cast<Engine::UI::Image&>(*reused.Image.get()).sprite, "old.png");
    hud.Add(Color{}, 1);
    // The first two calls used up both spare images, so this one has to create the third child.
    hud.Add(Color{}, 1);  // a third live entry needs a new image
    EXPECT_EQ(hud.gameObject().children().size(), 3u);
    EXPECT_EQ(
        dynamic_cast<Engine::UI::Image*>(hud.gameObject().children()[2]->GetComponent<Engine::UI::Image>())
            ->sprite,
        "new.png");
}

// The entry would end at 1 + 3 = 4 s. While the HUD is disabled nothing checks that, so it is
// still live at 10 s and goes with the first update after enabling.
TEST_F(HUDImageTest, DisabledIgnoresAddHidesAndFreezesThenCatchesUpOnRealTime) {
    hud.Add(Color{}, 1);
    At(0.5);
    hud.SetEnabled(false);
    // No frame has run since SetEnabled, so the images are hidden by that call itself.
    EXPECT_FALSE(ImageOf(Only()).enabled());
    hud.Add(Color{}, 1);
    EXPECT_EQ(hud.live().size(), 1u);
    At(10);  // no update while disabled
    EXPECT_TRUE(hud.isVisible());
    hud.SetEnabled(true);
    At(10.02);
    EXPECT_FALSE(hud.isVisible());  // its time ran out meanwhile
}

TEST_F(HUDImageTest, AnImageDestroyedElsewhereIsDroppedAndNeverReused) {
    hud.Add(Color{}, 1);
    At(0.1);
    // Destroys the image's object behind the HUD's back; the HUD finds out at its next update.
    Engine::Object::DestroyImmediate(&hud.gameObject().children()[0]->transform().gameObject());
    At(0.2);
    EXPECT_FALSE(hud.isVisible());
    EXPECT_EQ(hud.unusedCount(), 0u);
    hud.Add(Color{}, 1);
    // The new image is named "1" although the HUD has no other child left: the number counts the
    // images made so far, not the present children.
    EXPECT_EQ(Only().Image->gameObject().name(), "1");
}

// Two empty curves over two frames still log one error between them. An empty curve gives an
// offset of 0 and has no last key to keep the entry alive.
TEST_F(HUDImageTest, AnEmptyCurveLogsOneErrorAndCountsNothingTowardsTheEnd) {
    int errors = 0;
    // The callback holds a reference to the local errors, so it has to be cleared before the test
    // returns.
    Engine::Debug::SetLogCallback([&](const std::string&, const std::string&, Engine::LogType type) {
        if (type == Engine::LogType::Error) ++errors;
    });
    hud.XOffsetCurve = Engine::AnimationCurve();
    hud.YOffsetCurve = Engine::AnimationCurve();
    hud.Add(Color{}, 0);
    At(0.5);
    At(0.6);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Only().XOffset, 0);
    At(1.01);  // the alpha curve's last key (1 s) is the end now
    EXPECT_FALSE(hud.isVisible());
    Engine::Debug::ClearLogCallback();
}

TEST(HUDText, LabelsShowWhatAddGetsAlsoWhenReused) {
    Engine::World world;
    double now = 0;
    HUDText& hud = GameObject::Create("HUD", nullptr, true).AddComponent<HUDText>();
    hud.SetClock([&] { return now; });
    hud.FontSize = 22;
    hud.Add("+15", Color{}, 0);
    // The pointer stays good for the whole test because finished labels are kept and reused, not
    // destroyed.
    auto* label = hud.gameObject().children()[0]->GetComponent<Engine::UI::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+15");
    EXPECT_EQ(label->fontSize, 22);
    now = 5;
    world.Step(0.02);
    hud.Add("-3", Color{}, 0);
    // Unlike the picture of a HUDImage, the text is written again when a label is reused.
    EXPECT_EQ(label->text, "-3");
    EXPECT_EQ(hud.gameObject().children().size(), 1u);
}
