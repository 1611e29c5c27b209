// The hot-update screen, reached by operation name as the driver sends them: counting and progress texts,
// the channel art bundle's background (forced or in turn) and tips, the iOS look, the spinner, the buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/AssetBundleWriter.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/World.h"
#include "hotupdate/HotFixUIBehavior.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"

namespace {

namespace fs = std::filesystem;
using Engine::GameObject;

// P and S as folders of their own, the engine pointed at them, the build's channel settings.
struct Folders {
    // The process id and the test's name keep test processes running at the same time out of each
    // other's files. root must stay declared before p and s, since members are initialised in
    // declaration order and both are built from it.
    fs::path root =
        fs::temp_directory_path() / ("vantra-hfui-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path p = root / "p";
    fs::path s = root / "s";
    explicit Folders(Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android) {
        // Clears what an earlier process with the same id may have left when it ended before its
        // destructor ran.
        fs::remove_all(root);
        fs::create_directories(p);
        fs::create_directories(s);
        // These settings are static and outlive a test, so each Folders begins by resetting them.
        // ArtPath depends on this as well, because the channel is part of its path.
        BuildSettings::Reset();
        GlobalDefine::Reset();
        Engine::Application::Configure(p.string(), s.string(), root.string(), platform, false);
        Engine::Application::ResetQuit();
    }
    ~Folders() {
        // A quit requested by a test must not still be pending when the next one starts.
        Engine::Application::ResetQuit();
        fs::remove_all(root);
    }
    // Pass s for the art packed with the build and p for the downloaded art; below either base the
    // path is the same.
    fs::path ArtPath(const fs::path& base) const {
        return base / "hotfixchannel" / GlobalDefine::ChannelStr() / "hotfixtexture.ab";
    }
};

// Only the head of a PNG file: enough for a bundle's texture entry, which nothing here decodes.
std::string PngHead(uint32_t width = 4, uint32_t height = 4) {
    // The length 16 is given because the literal contains zero bytes, at which a conversion from a
    // plain C string would stop.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores its sizes with the highest byte first: a width of 4 is appended as 0, 0, 0, 4.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    png += std::string("\x08\x06\0\0\0", 5);
    return png;
}

// Write the bundle before constructing a Screen, since the screen loads its art while it is being
// created.
struct Art {
    std::vector<std::pair<std::string, std::string>> texts;  // name, content
    std::vector<std::string> pictures;                       // texture names, in bundle order
    void WriteTo(const fs::path& file) const {
        Engine::AssetBundleWriter writer;
        for (const auto& [name, text] : texts) writer.AddText(name, text);
        for (const auto& name : pictures) writer.AddTexture(name, PngHead());
        fs::create_directories(file.parent_path());
        std::string error;
        // The fatal assertion returns from WriteTo only. The calling test is marked as failed but
        // goes on running.
        ASSERT_TRUE(writer.WriteFile(file.string(), &error)) << error;
    }
};

// Gives the test a way to set what server discovery found.
struct Discovery : BuildSettings {
    static void SetServerType(int type) { SetDiscovery(type, "127.0.0.1"); }
};

// The screen object with every element of its template, wired as a scene load wires it (fields first,
// then the creation hooks).
struct Screen {
    Engine::World world;
    std::vector<GameObject*> made;
    // Each object is also noted in made, because EndLoading needs the complete list to run the
    // creation hooks.
    GameObject& Make(const std::string& name, GameObject* parent) {
        GameObject& o = GameObject::Create(name, parent, true);
        made.push_back(&o);
        return o;
    }
    // The comma operator runs BeginLoading before the first object is made. Members are
    // initialised in declaration order, so all objects and components below are created inside the
    // loading phase, and their order here must keep each parent ahead of its children.
    GameObject& go = (world.BeginLoading(), Make("HotFixUI", nullptr));
    HotFixUIBehavior& ui = go.AddComponent<HotFixUIBehavior>();
    Engine::UI::RawImage& bg = Make("Bg", &go).AddComponent<Engine::UI::RawImage>();
    Engine::UI::Slider& bar = Make("Bar", &go).AddComponent<Engine::UI::Slider>();
    Engine::UI::Image& barBack = Make("BarBack", &go).AddComponent<Engine::UI::Image>();
    Engine::UI::Image& barFill = Make("BarFill", &go).AddComponent<Engine::UI::Image>();
    Engine::UI::Text& label = Make("Label", &go).AddComponent<Engine::UI::Text>();
    Engine::UI::Text& percent = Make("Percent", &go).AddComponent<Engine::UI::Text>();
    Engine::UI::Text& tip = Make("Tips", &go).AddComponent<Engine::UI::Text>();
    GameObject& load = Make("Load", &go);
    GameObject& spinner = Make("IosLoad", &go);
    GameObject& retryPanel = Make("TipsPanel", &go);
    Engine::UI::Button& retry = Make("Retry", &retryPanel).AddComponent<Engine::UI::Button>();
    GameObject& confirmPanel = Make("DownloadSure", &go);
    Engine::UI::Text& confirmText = Make("DownloadText", &confirmPanel).AddComponent<Engine::UI::Text>();
    Engine::UI::Button& sure = Make("Sure", &confirmPanel).AddComponent<Engine::UI::Button>();
    Engine::UI::Button& cancel = Make("Cancel", &confirmPanel).AddComponent<Engine::UI::Button>();

    Screen() {
        // The references have to be in place before EndLoading, since the creation hooks already
        // use them to show the picture and the first tip.
        ui.sliderProgress = &bar;
        ui.labelProgress = &label;
        ui.percentText = &percent;
        ui._bg = &bg;
        ui.tipsText = &tip;
        ui.hf_bg = &barBack;
        ui.hf_fill = &barFill;
        ui.hf_load = &load;
        ui.hf_iosload = &spinner;
        ui.tipsPanel = &retryPanel;
        ui.TipsPanel_Btn = &retry;
        ui.downloadSure = &confirmPanel;
        ui.downloadText = &confirmText;
        ui.sure = &sure;
        ui.cancel = &cancel;
        // Both panels begin hidden, so a later check that one is active proves that a message
        // opened it.
        retryPanel.SetActive(false);
        confirmPanel.SetActive(false);
        // After this call the art has been read and the look chosen, and tests may inspect both
        // without stepping. What belongs to Start, such as filling the bar and wiring the buttons,
        // happens only with the first step.
        world.EndLoading(made);
    }
    // The operation is looked up by name, as it is for the driver; the default argument serves
    // operations that take none.
    void Send(const std::string& op, const Engine::MessageArg& arg = {}) {
        Engine::SendMessage(&go, op, arg);
    }
    // Frames of 1/60 s, as `vantra run --fps 0` steps them.
    void Seconds(double seconds) {
        // Rounding keeps the frame count whole when the product is slightly off: 1.0 / 60 gives
        // one frame and 0.5 gives 30, where plain truncation might lose one.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) world.Step(1.0 / 60);
    }
    // An empty name stands for "no picture", so tests can compare strings without checking for a
    // null texture.
    std::string Picture() const {
        const Engine::Asset* t = bg.texture.get();
        return t ? t->name() : "";
    }
};

// Collects warnings and errors of the engine log while alive.
struct LogProblems {
    // Construct this before the Screen, or problems logged by the creation hooks are missed.
    std::vector<std::string> lines;
    LogProblems() {
        Engine::Debug::SetLogCallback([this](const std::string& m, const std::string&, Engine::LogType type) {
            if (type != Engine::LogType::Log) lines.push_back(m);
        });
    }
    // The callback holds a pointer to this object, so it must be removed before the object goes
    // away.
    ~LogProblems() { Engine::Debug::ClearLogCallback(); }
};

TEST(HotFixUIBehavior, CountingFilesShowsTheShareOfTheTotalSize) {
    struct Case {
        std::string start;
        std::string label;
    };
    const Case cases[] = {{"5242880;10;true", "正在下载更新   2.50M/5.00M"},
                          {"5242880;10;false", "正在加载"}};
    for (const auto& c : cases) {
        Folders folders;
        Screen s;
        s.Send("StartCheck", c.start);
        // The start text has no decimals, unlike the "50.00%" shown once a count arrives.
        EXPECT_EQ(s.percent.text, "0%");
        EXPECT_FLOAT_EQ(s.bar.maxValue, 10);
        // Five of ten files count as half of the total whatever their real sizes are: 5242880 * 5
        // / 10 = 2621440 bytes, shown as 2.50M. With "false" the percentage and the bar move in
        // the same way and only the label differs.
        s.Send("UpdateCheck", 5.0);
        EXPECT_EQ(s.percent.text, "50.00%");
        EXPECT_EQ(s.label.text, c.label);
        EXPECT_FLOAT_EQ(s.bar.value(), 5);
    }
}

TEST(HotFixUIBehavior, ProgressTexts) {
    Folders folders;
    Screen s;
    s.Send("SetProgressMax", 1.0);
    // The two messages format differently: this one gives "50%" without decimals, SetProgressValue
    // below gives "25.60%" with two.
    s.Send("SetProgressPrecent", 0.5);
    EXPECT_EQ(s.percent.text, "50%");
    EXPECT_FLOAT_EQ(s.bar.value(), 0.5f);
    s.Send("SetProgressValue", 0.256);
    EXPECT_EQ(s.percent.text, "25.60%");
    // One string drives label and bar together: "3/8" is shown as text and is also split into the
    // value 3 and the maximum 8.
    s.Send("UpdateLabelProgress1", std::string("3/8"));
    EXPECT_EQ(s.label.text, "正在下载   3/8");
    EXPECT_FLOAT_EQ(s.bar.maxValue, 8);
    EXPECT_FLOAT_EQ(s.bar.value(), 3);
    s.Send("ResetProgress", 4.0);
    EXPECT_FLOAT_EQ(s.bar.value(), 4);
    // The text is made active first, so that finding it inactive afterwards must be the work of
    // HideLabel.
    s.percent.gameObject().SetActive(true);
    s.Send("HideLabel");
    EXPECT_FALSE(s.percent.gameObject().activeSelf());
    s.Send("ShowDownLoadSure", std::string("需要下载 12M"));
    EXPECT_TRUE(s.confirmPanel.activeSelf());
    EXPECT_EQ(s.confirmText.text, "需要下载 12M");
    s.Send("ShowTipsPanel");
    EXPECT_TRUE(s.retryPanel.activeSelf());
}

TEST(HotFixUIBehavior, TheBarStartsFullBeforeTheFirstFrame) {
    Folders folders;
    Screen s;
    // Setting the bar to 0 ensures that the 1 found below comes from Start and not from the state
    // left by creation.
    s.bar.SetValue(0);
    s.Seconds(1.0 / 60);  // Start runs before the first frame
    EXPECT_FLOAT_EQ(s.bar.maxValue, 1);
    EXPECT_FLOAT_EQ(s.bar.value(), 1);
}

TEST(HotFixUIBehavior, NullPicturesTurnEveryTwoSecondsInBundleOrderAndWrap) {
    Folders folders;
    // "null" after the separator asks for rotation instead of naming a picture; all four textures
    // then take part, in the order in which they were added.
    Art{{{"hotfixBG.txt", "3|null"}}, {"a.png", "b.png", "c.png", "d.png"}}.WriteTo(
        folders.ArtPath(folders.s));
    Screen s;
    EXPECT_TRUE(s.ui.isLoopBg);
    ASSERT_EQ(s.ui.texs.size(), 4u);
    const char* expected[] = {"a.png", "b.png", "c.png", "d.png", "a.png", "b.png"};
    // The samples fall at 1, 3, 5, 7, 9 and 11 seconds. The fifth, at 9 s, lies in the slot from 8
    // to 10 s, where the sequence has wrapped to a.png. Sampling in mid-slot keeps rounding at the
    // 2-second borders out of the result.
    for (int i = 0; i < 6; ++i) {
        // Half-way through each 2-second slot: 1 s, 3 s, 5 s, ...
        s.Seconds(i == 0 ? 1 : 2);
        EXPECT_EQ(s.Picture(), expected[i]) << "at " << 1 + 2 * i << " s";
    }
}

TEST(HotFixUIBehavior, AForcedPictureIsShownAndNeverChanges) {
    Folders folders;
    Art{{{"hotfixBG.txt", "1|spring"}}, {"autumn.png", "spring.png", "winter.png"}}.WriteTo(
        folders.ArtPath(folders.s));
    Screen s;
    EXPECT_FALSE(s.ui.isLoopBg);
    // The text gives the name without an extension; the picture found for it is spring.png, which
    // is neither the first nor the last in the bundle.
    EXPECT_EQ(s.ui.textureIndex, "spring");
    EXPECT_EQ(s.Picture(), "spring.png");
    // Nine seconds would cover four changes if the rotation were running.
    s.Seconds(9);
    EXPECT_EQ(s.Picture(), "spring.png");
}

TEST(HotFixUIBehavior, WithoutAnArtBundleThereIsNoPictureNoTipAndNoError) {
    Folders folders;
    // Declared before the Screen so that creation is covered as well.
    LogProblems problems;
    Screen s;
    s.Seconds(5);
    EXPECT_EQ(s.bg.texture.get(), nullptr);
    EXPECT_TRUE(s.ui.tips.empty());
    EXPECT_EQ(s.tip.text, "");
    // The message operand is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(problems.lines.empty()) << problems.lines.front();
}

// What the background falls back to when hotfixBG.txt cannot be used: UseLocalUrlTex with the state as it
// stands, so "1.png" when nothing was read.
TEST(HotFixUIBehavior, AnUnusableBackgroundTextFallsBackToTheLocalPicture) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<std::string> pictures;
        std::string picture;
    };
    // The last two cases end without a picture although 1.png is there: a name had already been
    // read from the text, so the fall-back looks for that name, "spring" or "spring" with its line
    // feed, and finds no match.
    const Case cases[] = {
        {"no hotfixBG.txt", {}, {"0.png", "1.png"}, "1.png"},
        {"one field only", {{"hotfixBG.txt", "3"}}, {"0.png", "1.png"}, "1.png"},
        {"a picture of that name is missing", {{"hotfixBG.txt", "1|spring"}}, {"1.png"}, ""},
        {"a trailing line feed is part of the name",
         {{"hotfixBG.txt", "1|spring\n"}},
         {"spring.png", "1.png"},
         ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own Folders. They all use the same root path within one test, so one
        // must be destroyed before the next is made.
        Folders folders;
        Art{c.texts, c.pictures}.WriteTo(folders.ArtPath(folders.s));
        Screen s;
        EXPECT_EQ(s.Picture(), c.picture) << c.name;
        EXPECT_FALSE(s.ui.isLoopBg) << c.name;
    }
    // hotfixBG.txt that is not a text asset: the same fall-back.
    Folders folders;
    Engine::AssetBundleWriter writer;
    // The content would select spring.png if it were read as text, so finding 1.png shows that the
    // entry's kind was respected.
    writer.AddBytes("hotfixBG.txt", "1|spring");
    writer.AddTexture("1.png", PngHead());
    writer.AddTexture("spring.png", PngHead());
    fs::create_directories(folders.ArtPath(folders.s).parent_path());
    ASSERT_TRUE(writer.WriteFile(folders.ArtPath(folders.s).string()));
    Screen s;
    EXPECT_EQ(s.Picture(), "1.png");
}

TEST(HotFixUIBehavior, TheDownloadedArtBundleComesBeforeThePackedOneAndABadOneFallsBack) {
    Folders folders;
    Art{{{"hotfixBG.txt", "1|packed"}}, {"packed.png"}}.WriteTo(folders.ArtPath(folders.s));
    {
        // Packed and downloaded bundles name different pictures, so the picture shown tells which
        // file was read. The block ends this Screen before the downloaded file is overwritten.
        Art{{{"hotfixBG.txt", "1|fetched"}}, {"fetched.png"}}.WriteTo(folders.ArtPath(folders.p));
        Screen s;
        EXPECT_EQ(s.Picture(), "fetched.png");
    }
    // The stream is a temporary that closes at the end of the statement, so the broken file is
    // complete on disk before the next Screen reads it.
    std::ofstream(folders.ArtPath(folders.p), std::ios::trunc) << "cut short";
    Screen s;
    EXPECT_EQ(s.Picture(), "packed.png");
}

TEST(HotFixUIBehavior, TipsSplitAtLineFeedsTurnEveryTwoSecondsAndWrap) {
    Folders folders;
    Art{{{"TipsLabel.txt", "one\r\ntwo\nthree"}}, {}}.WriteTo(folders.ArtPath(folders.s));
    Screen s;
    // The split is at the line feed alone, so text with Windows line ends keeps its carriage
    // return, here in "one\r", and it reaches the label too.
    ASSERT_EQ(s.ui.tips, (std::vector<std::string>{"one\r", "two", "three"}));
    const char* expected[] = {"小贴士：one\r", "小贴士：two", "小贴士：three", "小贴士：one\r"};
    // Samples at 1, 3, 5 and 7 seconds; the last lies in the fourth slot and shows the first of
    // the three tips again.
    for (int i = 0; i < 4; ++i) {
        s.Seconds(i == 0 ? 1 : 2);
        EXPECT_EQ(s.tip.text, expected[i]) << "at " << 1 + 2 * i << " s";
    }
}

TEST(HotFixUIBehavior, StopUpdateTipsEndsBothRotationsAndEmptiesTheTip) {
    Folders folders;
    Art{{{"hotfixBG.txt", "3|null"}, {"TipsLabel.txt", "one\ntwo"}}, {"a.png", "b.png"}}.WriteTo(
        folders.ArtPath(folders.s));
    Screen s;
    s.Seconds(1);
    ASSERT_EQ(s.Picture(), "a.png");
    s.Send("StopUpdateTips");
    EXPECT_EQ(s.tip.text, "");
    // Six seconds are room for three changes of each rotation. The tip must stay empty, while the
    // picture stays the one shown at the stop and is not cleared.
    s.Seconds(6);
    EXPECT_EQ(s.tip.text, "");
    EXPECT_EQ(s.Picture(), "a.png");
}

TEST(HotFixUIBehavior, ASecondSetUpRestartsTheRotationsRatherThanAddingToThem) {
    Folders folders;
    Art{{{"hotfixBG.txt", "3|null"}, {"TipsLabel.txt", "one\ntwo\nthree\nfour"}}, {"a.png", "b.png", "c.png"}}
        .WriteTo(folders.ArtPath(folders.s));
    Screen s;
    s.Seconds(1);
    // Sent one second into the first slot: if the old rotations kept running beside the new ones,
    // the tip would change about twice as often.
    s.Send("InitHotFixUI");  // as a restarted run sends it
    int tipChanges = 0;
    // Read after the message, so text set by the second set-up itself is not counted as a change.
    std::string last = s.tip.text;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        s.world.Step(1.0 / 60);
        if (s.tip.text != last) ++tipChanges, last = s.tip.text;
    }
    EXPECT_EQ(tipChanges, 4);  // one every 2 s over 8 s, not two
}

TEST(HotFixUIBehavior, TheNormalLookShowsTheDecorationAndOpaqueWhiteElements) {
    Folders folders(Engine::RuntimePlatform::IPhonePlayer);
    Art{{{"TipsLabel.txt", "one"}}, {}}.WriteTo(folders.ArtPath(folders.s));
    Discovery::SetServerType(0);  // iOS, but discovery did not answer type 1 (the build's value)
    Screen s;
    EXPECT_TRUE(s.load.activeSelf());
    EXPECT_FALSE(s.spinner.activeSelf());
    for (Engine::Color c : {s.barBack.color, s.barFill.color, s.label.color, s.percent.color})
        EXPECT_EQ(c, (Engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(s.tip.text, "小贴士：one");
    // The server type is static state, so it is reset rather than left for whatever runs next.
    BuildSettings::Reset();
}

TEST(HotFixUIBehavior, TheIosLookWithServerTypeOneHidesTheBarAndLoadsNoTips) {
    Folders folders(Engine::RuntimePlatform::IPhonePlayer);
    Art{{{"TipsLabel.txt", "one\ntwo"}}, {}}.WriteTo(folders.ArtPath(folders.s));
    // Together with the iOS platform this selects the reduced look; the test before this one has
    // the same platform with type 0 and gets the normal look.
    Discovery::SetServerType(1);
    Screen s;
    EXPECT_FALSE(s.load.activeSelf());
    EXPECT_FALSE(s.spinner.activeSelf());
    for (Engine::Color c : {s.barBack.color, s.barFill.color, s.label.color, s.percent.color})
        EXPECT_EQ(c, (Engine::Color{1, 1, 1, 0}));
    // The bundle does contain two tips, so the empty list shows that they were skipped and not
    // that they were missing.
    EXPECT_TRUE(s.ui.tips.empty());
    EXPECT_EQ(s.tip.text, "正在启动游戏，请稍后...");
    // Five seconds would include two tip changes, so the unchanged text shows that no rotation is
    // running.
    s.Seconds(5);
    EXPECT_EQ(s.tip.text, "正在启动游戏，请稍后...");
    BuildSettings::Reset();
}

TEST(HotFixUIBehavior, AnActiveSpinnerTurnsClockwiseBySpeedDegreesAFrame) {
    Folders folders;
    Screen s;
    s.world.Step(1.0 / 60);  // Start
    s.spinner.SetActive(true);
    // Read after the first step, so the test does not depend on the angle at which the spinner
    // begins.
    float start = s.spinner.transform().localEulerAngles().z;
    s.world.Step(1.0 / 60);
    // Clockwise means a falling z angle. Adding 360 before the remainder keeps the expected value
    // in range: from 0 it becomes 354, not -6.
    EXPECT_NEAR(s.spinner.transform().localEulerAngles().z, std::fmod(start - 6 + 360, 360.0f), 1e-4);
    // The expected angle is the same as before, 60 * 6 = 360. The tolerance is wider because
    // rounding errors add up over 60 frames.
    s.Seconds(1);  // 60 more frames: 360 degrees, a whole turn
    EXPECT_NEAR(s.spinner.transform().localEulerAngles().z, std::fmod(start - 6 + 360, 360.0f), 1e-3);
    s.spinner.SetActive(false);
    float stopped = s.spinner.transform().localEulerAngles().z;
    // Thirty frames would turn it by 180 degrees, so an unchanged angle cannot be a full turn that
    // happens to end in the same place.
    s.Seconds(0.5);
    EXPECT_EQ(s.spinner.transform().localEulerAngles().z, stopped);
}

TEST(HotFixUIBehavior, CancelHidesTheConfirmationAndQuits) {
    Folders folders;
    Screen s;
    s.world.Step(1.0 / 60);  // the buttons are wired when the component starts
    s.Send("ShowDownLoadSure", std::string("?"));
    s.cancel.Press();
    EXPECT_FALSE(s.confirmPanel.activeSelf());
    // Quitting is only recorded here, with exit code 0, and the test process goes on; Folders
    // clears the request afterwards.
    EXPECT_EQ(Engine::Application::QuitRequested(), std::optional<int>(0));
}

TEST(HotFixUIBehavior, TheButtonsAreWiredOnceWhenTheComponentStarts) {
    Folders folders;
    Screen s;
    // Creation alone wires nothing, which is why the test for the cancel button steps once before
    // pressing it.
    EXPECT_EQ(s.retry.onClick.listenerCount(), 0u);
    s.world.Step(1.0 / 60);
    // A restarted run sends this message again. A second listener on a button would make one press
    // act twice, so the counts must still be 1 afterwards.
    s.Send("InitHotFixUI");
    s.world.Step(1.0 / 60);
    EXPECT_EQ(s.retry.onClick.listenerCount(), 1u);
    EXPECT_EQ(s.sure.onClick.listenerCount(), 1u);
    EXPECT_EQ(s.cancel.onClick.listenerCount(), 1u);
}

}  // namespace
