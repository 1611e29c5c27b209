// The hot-update screen's counting and progress texts, reached by operation name as the driver sends them.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/World.h"
#include "hotupdate/HotFixUIBehavior.h"

namespace {

struct Screen {
    Engine::World world;
    Engine::GameObject& go = Engine::GameObject::Create("HotFixUI");
    HotFixUIBehavior& ui = go.AddComponent<HotFixUIBehavior>();
    Engine::UI::Slider& bar = Engine::GameObject::Create("Bar", &go).AddComponent<Engine::UI::Slider>();
    Engine::UI::Text& label = Engine::GameObject::Create("Label", &go).AddComponent<Engine::UI::Text>();
    Engine::UI::Text& percent = Engine::GameObject::Create("Percent", &go).AddComponent<Engine::UI::Text>();
    Screen() {
        ui.sliderProgress = &bar;
        ui.labelProgress = &label;
        ui.percentText = &percent;
    }
    void Send(const std::string& op, const Engine::MessageArg& arg) { Engine::SendMessage(&go, op, arg); }
};

}  // namespace

TEST(HotFixUIBehavior, CountingFilesShowsTheShareOfTheTotalSize) {
    struct Case {
        std::string start;
        std::string label;
    };
    const Case cases[] = {{"5242880;10;true", "正在下载更新   2.50M/5.00M"}, {"5242880;10;false", "正在加载"}};
    for (const auto& c : cases) {
        Screen s;
        s.Send("StartCheck", c.start);
        EXPECT_EQ(s.percent.text, "0%");
        EXPECT_FLOAT_EQ(s.bar.maxValue, 10);
        s.Send("UpdateCheck", 5.0);
        EXPECT_EQ(s.percent.text, "50.00%");
        EXPECT_EQ(s.label.text, c.label);
        EXPECT_FLOAT_EQ(s.bar.value(), 5);
    }
}

TEST(HotFixUIBehavior, ProgressTexts) {
    Screen s;
    s.Send("SetProgressMax", 1.0);
    s.Send("SetProgressPrecent", 0.5);
    EXPECT_EQ(s.percent.text, "50%");
    EXPECT_FLOAT_EQ(s.bar.value(), 0.5f);
    s.Send("SetProgressValue", 0.256);
    EXPECT_EQ(s.percent.text, "25.60%");
    s.Send("UpdateLabelProgress1", std::string("3/8"));
    EXPECT_EQ(s.label.text, "正在下载   3/8");
    EXPECT_FLOAT_EQ(s.bar.maxValue, 8);
    EXPECT_FLOAT_EQ(s.bar.value(), 3);
    s.Send("ResetProgress", 4.0);
    EXPECT_FLOAT_EQ(s.bar.value(), 4);
}
