// The hot-update screen in `vantra run --screenshot`: the channel art bundle's forced picture, pictures in
// turn every 2 s, a tip, and the retry panel whose button, pressed with @pointer, starts a new run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetBundleWriter.h"
#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Engine::Render::Color32;
using Engine::Render::PixelImage;
using TestSupport::Count;
using TestSupport::RunVantra;

namespace {

constexpr Color32 kRed{220, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{40, 70, 220, 255},
    kYellow{230, 210, 40, 255}, kBlack{0, 0, 0, 255};
// The retry button's colour in the boot scene, and a point on it clear of its label (640x360 screen).
constexpr Color32 kRetryBlue{46, 161, 240, 255};
constexpr int kRetryX = 275, kRetryY = 215;

std::string SolidPng(Color32 c) {
    PixelImage picture(16, 9);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = c.r, picture.rgba[i + 1] = c.g, picture.rgba[i + 2] = c.b,
        picture.rgba[i + 3] = c.a;
    }
    std::vector<uint8_t> png = Engine::Render::EncodePng(picture);
    return {png.begin(), png.end()};
}

class HotFixScreenTest : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        fs::create_directories(dir / "scripts");
        // A game that does nothing, so the screen stays as the hot update left it.
        std::ofstream(dir / "scripts" / "Init.lua") << "-- the screen tests' game: nothing to do\n";
        BuildSettings::LoadFile(TestSupport::SourcePath("config/default.ini"));
        GlobalDefine::Reset();
    }
    void TearDown() override {
        GlobalDefine::Reset();
        BuildSettings::Reset();
    }
    // The channel art bundle packed in S: texts, then pictures in the order given.
    void PackArt(const std::vector<std::pair<std::string, std::string>>& texts,
                 const std::vector<std::pair<std::string, Color32>>& pictures) {
        Engine::AssetBundleWriter writer;
        for (const auto& [name, text] : texts) writer.AddText(name, text);
        for (const auto& [name, colour] : pictures) writer.AddTexture(name, SolidPng(colour));
        fs::path file = dir / "s" / "hotfixchannel" / GlobalDefine::ChannelStr() / "hotfixtexture.ab";
        fs::create_directories(file.parent_path());
        std::string error;
        ASSERT_TRUE(writer.WriteFile(file.string(), &error)) << error;
    }
    // A run of `frames` frames of 1/60 s on a 640x360 screen; returns its last frame. `editor` runs
    // without a hot update (straight to the do-nothing game); otherwise the content server is unreachable,
    // so the run fails and shows the retry panel.
    PixelImage Shot(int frames, bool editor, const std::string& events = "", std::string* output = nullptr) {
        fs::path shot = dir / ("shot-" + std::to_string(++runs) + ".png");
        std::vector<std::string> args = {"run",
                                         "--data",
                                         (dir / "p").string(),
                                         "--streaming",
                                         (dir / "s").string(),
                                         "--content-url",
                                         "http://127.0.0.1:9/",  // nothing listens there
                                         "--frames",
                                         std::to_string(frames),
                                         "--fps",
                                         "0",
                                         "--screen",
                                         "640x360",
                                         "--screenshot",
                                         shot.string()};
        if (editor) args.insert(args.end(), {"--editor", "--scripts", (dir / "scripts").string()});
        if (!events.empty()) {
            std::ofstream(dir / "events.txt") << events;
            args.insert(args.end(), {"--native", (dir / "events.txt").string()});
        }
        auto r = RunVantra(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        if (output) *output = r.output;
        std::string bytes = Engine::ReadWholeFile(shot.string()).value_or("");
        auto frame = Engine::Render::DecodeImage({bytes.begin(), bytes.end()});
        EXPECT_TRUE(frame) << r.output;
        return frame.value_or(PixelImage(640, 360));
    }
    // The background where no other element of the screen lies over it.
    static Color32 Background(const PixelImage& frame) { return frame.At(5, 5); }
    // Bright ink in the tip's line (the tip sits 305 units below the centre of the 1280x720 canvas).
    static std::vector<uint8_t> TipLine(const PixelImage& frame) {
        std::vector<uint8_t> line;
        for (int y = 322; y < 344; ++y)
            for (int x = 0; x < frame.width; ++x) line.push_back(frame.At(x, y).r > 160);
        return line;
    }
    int runs = 0;
};

TEST_F(HotFixScreenTest, AForcedPictureIsShownAndNeverChanges) {
    PackArt({{"hotfixBG.txt", "1|green"}}, {{"red.png", kRed}, {"green.png", kGreen}, {"blue.png", kBlue}});
    EXPECT_EQ(Background(Shot(30, true)), kGreen);
    EXPECT_EQ(Background(Shot(400, true)), kGreen);  // 6.7 s later still the same picture
}

TEST_F(HotFixScreenTest, NullPicturesTurnEveryTwoSecondsInBundleOrderAndWrap) {
    PackArt({{"hotfixBG.txt", "3|null"}}, {{"d.png", kRed},
                                           {"c.png", kGreen},
                                           {"b.png", kBlue},
                                           {"a.png", kYellow}});  // bundle order, not names
    const Color32 expected[] = {kRed, kGreen, kBlue, kYellow, kRed};
    for (int i = 0; i < 5; ++i) {
        int frames = 60 + 120 * i;  // 1 s, 3 s, 5 s, ...: the middle of each 2-second slot
        EXPECT_EQ(Background(Shot(frames, true)), expected[i]) << frames << " frames";
    }
}

TEST_F(HotFixScreenTest, ATipIsShownAndTheNextOneTwoSecondsLater) {
    PackArt({{"hotfixBG.txt", "1|black"}, {"TipsLabel.txt", "先检查网络连接\n更新完成后自动进入游戏"}},
            {{"black.png", kBlack}});
    std::vector<uint8_t> first = TipLine(Shot(60, true));
    std::vector<uint8_t> second = TipLine(Shot(180, true));
    std::vector<uint8_t> firstAgain = TipLine(Shot(300, true));
    EXPECT_GT(std::count(first.begin(), first.end(), 1), 50);
    EXPECT_GT(std::count(second.begin(), second.end(), 1), 50);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, firstAgain);  // two tips: the third slot shows the first again
    // Without tips the line stays empty.
    PackArt({{"hotfixBG.txt", "1|black"}}, {{"black.png", kBlack}});
    std::vector<uint8_t> none = TipLine(Shot(60, true));
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

TEST_F(HotFixScreenTest, AFailedRunShowsTheRetryPanelOverTheScreen) {
    PackArt({{"hotfixBG.txt", "1|green"}}, {{"green.png", kGreen}});
    std::string output;
    PixelImage frame = Shot(120, false, "", &output);
    EXPECT_NE(output.find("hot update: the server's manifests are missing"), std::string::npos) << output;
    EXPECT_EQ(frame.At(kRetryX, kRetryY), kRetryBlue);
    // The panel dims the picture behind it: black at 60 % over green.
    Color32 dimmed = Background(frame);
    EXPECT_NEAR(dimmed.g, kGreen.g * 0.4, 2);
    EXPECT_NEAR(dimmed.r, kGreen.r * 0.4, 2);
}

TEST_F(HotFixScreenTest, TheRetryButtonPressedWithThePointerStartsANewRun) {
    struct Case {
        const char* name;
        const char* events;
        size_t runs;
    };
    const Case cases[] = {
        {"a tap on the button", "1 @pointer tap 320 145\n", 2},
        {"down and up on the button in two frames", "1 @pointer down 300 150\n1.1 @pointer up 340 140\n", 2},
        {"two taps, the second once the panel is back", "1 @pointer tap 320 145\n1.5 @pointer tap 320 145\n",
         3},
        {"a tap beside the button", "1 @pointer tap 320 40\n", 1},
        {"released beside the button", "1 @pointer down 320 145\n1.1 @pointer up 320 40\n", 1},
        {"a tap there before the panel shows", "0 @pointer tap 320 145\n", 1},
    };
    PackArt({}, {});
    for (const Case& c : cases) {
        std::string output;
        PixelImage frame = Shot(150, false, c.events, &output);
        // Each run starts with this status line and, the server being unreachable, ends on the retry panel.
        EXPECT_EQ(Count(output, "progress text:游戏初始化"), c.runs) << c.name << "\n" << output;
        EXPECT_EQ(Count(output, "hot update: the server's manifests are missing"), c.runs) << c.name;
        EXPECT_EQ(frame.At(kRetryX, kRetryY), kRetryBlue) << c.name;
    }
}

TEST_F(HotFixScreenTest, TheConfirmationsCancelButtonPressedWithThePointerQuits) {
    // Two pictures in turn tell when the run ended: red in its first 2 s, green in the next.
    PackArt({{"hotfixBG.txt", "3|null"}}, {{"red.png", kRed}, {"green.png", kGreen}});
    const std::string ask = "0.5 HotFixUI ShowDownLoadSure 需要下载 12.50M\n";
    const Color32 cancelGrey{89, 94, 107, 255};
    PixelImage asked = Shot(150, true, ask);
    EXPECT_EQ(asked.At(360, 222), cancelGrey);  // the cancel button, left of its label
    PixelImage quit = Shot(150, true, ask + "1 @pointer tap 385 137\n");
    EXPECT_EQ(Background(quit), kRed);  // ended at 1 s, not at 2.5 s
    EXPECT_EQ(quit.At(360, 222).a, 255);
    EXPECT_NE(quit.At(360, 222), cancelGrey);  // the panel was hidden before the quit
}

}  // namespace
