// CaptureScreenshotMgr in `vantra run`, driven by a script: RGB PNGs of the screen in a Pictures folder the
// capture makes below the storage root, a refused name, and a run whose data folder has no such root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Both tests run the player on the same scripts and differ only in the persistent data folder,
// from which the run derives the storage root for its pictures. The first puts that folder at
// root/Android/data/x/files and follows each capture through the log, the Pictures folder, the
// recorded scanner calls and the pixels. The second puts it outside such a tree and looks for
// traces of a capture that must not be there. SetUp creates the storage root in both cases, so the
// folder layout alone decides the outcome.
class ScreenshotCapture : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        root = dir / "storage" / "emulated" / "0";
        fs::create_directories(root);
        fs::create_directories(dir / "S");
    }
    // The run's own screenshot and the call record go directly into dir, outside the storage root,
    // so they cannot be counted among the files in Pictures.
    TestSupport::ProcessResult Run(const fs::path& persistent) {
        return TestSupport::RunVantra(
            {"run",           "--editor",
             "--scripts",     TestSupport::SourcePath("tests/integration/scripts/screenshot"),
             "--data",        persistent.string(),
             "--streaming",   (dir / "S").string(),
             "--content-url", "http://127.0.0.1:9/",
             "--fps",         "0",
             "--frames",      "100",
             "--screen",      "160x90",
             "--screenshot",  (dir / "last.png").string(),
             "--sdk-record",  (dir / "record.jsonl").string()},
            60, dir.string());
    }
    // An unreadable file gives an empty vector, so callers check the size or the decoding result
    // before they use the bytes.
    std::vector<uint8_t> Read(const fs::path& file) {
        std::string bytes = Engine::ReadWholeFile(file.string()).value_or("");
        return {bytes.begin(), bytes.end()};
    }
    fs::path root;
};

TEST_F(ScreenshotCapture, AScriptsCapturesAreRgbPngsOfTheScreenInTheSharedPicturesFolder) {
    auto r = Run(root / "Android" / "data" / "x" / "files");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("refused true CaptureScreenshot: refused name \"../escape.png\""),
              std::string::npos)
        << r.output;
    // Seen from Pictures, "../escape.png" resolves to this path, so a refused name that was
    // written after all would appear here.
    EXPECT_FALSE(fs::exists(root / "escape.png"));
    EXPECT_NE(r.output.find("holder during true"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("holder after false"), std::string::npos) << r.output;

    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "Pictures"))
        names.insert(e.path().filename().string());
    ASSERT_EQ(names.size(), 2u) << "only the two pictures, no temporary file";
    EXPECT_EQ(names.count("shot.png"), 1u);
    names.erase("shot.png");
    std::string automatic = names.empty() ? "" : *names.begin();
    // The number has at least five digits, and neither the first nor the fifth is zero:
    // Screenshot_202417.png matches, Screenshot_202401.png does not.
    EXPECT_TRUE(std::regex_match(automatic, std::regex("Screenshot_[1-9][0-9]{3}[1-9][0-9]*\\.png")))
        << automatic;

    std::string logRoot = "图片保存地址" + root.string() + "/";
    EXPECT_NE(r.output.find(logRoot), std::string::npos) << r.output;
    // The second search starts one character after the first hit, since both lines contain the
    // same text and would otherwise be found as one.
    EXPECT_NE(r.output.find(logRoot, r.output.find(logRoot) + 1), std::string::npos)
        << "one line per capture";
    // The emulated device's scanner was asked for each file written, by its path.
    std::vector<std::string> scanned;
    std::ifstream record(dir / "record.jsonl");
    for (std::string line; std::getline(record, line);) {
        auto call = nlohmann::json::parse(line);
        if (call.value("method", "") != "scanFile") continue;
        EXPECT_EQ(call.value("class", ""), "android.media.MediaScannerConnection");
        // The size is asserted first because indexing a non-const JSON array past its end adds
        // nulls, and missing arguments would then pass the null check below.
        ASSERT_EQ(call["args"].size(), 4u) << line;
        EXPECT_EQ(call["args"][0], (nlohmann::json{{"object", "com.vantra.player.PlayerActivity"}})) << line;
        EXPECT_TRUE(call["args"][2].is_null() && call["args"][3].is_null()) << line;
        for (const auto& path : call["args"][1]) scanned.push_back(path.get<std::string>());
    }
    EXPECT_EQ(scanned, (std::vector<std::string>{(root / "Pictures" / "shot.png").string(),
                                                 (root / "Pictures" / automatic).string()}));

    std::vector<uint8_t> shot = Read(root / "Pictures" / "shot.png");
    // The PNG signature (8 bytes) and the whole IHDR chunk (25 bytes) make 33. The colour type is
    // at 8 + 8 + 9 = 25, after the chunk's length and type, the two dimensions and the bit depth.
    ASSERT_GT(shot.size(), 33u);
    EXPECT_EQ(shot[25], 2) << "colour type RGB, without alpha";
    std::string error;
    auto picture = Engine::Render::DecodeImage(shot, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 160);
    EXPECT_EQ(picture->height, 90);
    // The screen is the update screen, as the run's own screenshot of its last frame, five frames later,
    // shows it.
    auto last = Engine::Render::DecodeImage(Read(dir / "last.png"), &error);
    ASSERT_TRUE(last) << error;
    ASSERT_EQ(picture->rgba.size(), last->rgba.size());
    size_t same = 0, lit = 0;
    // The top left pixel serves as the background colour, so an evenly filled picture gives lit =
    // 0 and fails.
    const Engine::Render::Color32 clear = picture->At(0, 0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            same += picture->At(x, y) == last->At(x, y);
            lit += !(picture->At(x, y) == clear);
        }
    // The bar and its texts are drawn; only the progress shown moves between the capture and the end.
    EXPECT_GE(lit, 1000u);
    // Of the 14400 pixels, 14400 / 50 = 288 may differ, so at least 14112 must be equal.
    EXPECT_GE(same, 160u * 90 - 160u * 90 / 50);
    EXPECT_EQ(Read(root / "Pictures" / automatic), shot);
}

TEST_F(ScreenshotCapture, ADataFolderOutsideAnAndroidTreeWritesNothingAndTheRunGoesOn) {
    auto r = Run(dir / "home" / "files");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Task failed: CaptureScreenshot: the persistent data folder"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("图片保存地址"), std::string::npos) << r.output;
    // The script gets past the failed capture, so the error ends neither the script's flow nor the
    // run.
    EXPECT_NE(r.output.find("holder after false"), std::string::npos) << r.output;
    // The whole temporary folder is walked, since a misplaced picture could land anywhere in it;
    // last.png is the one PNG the run was asked to write.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path() != dir / "last.png") {
            EXPECT_NE(e.path().extension(), ".png") << e.path();
        }
    EXPECT_FALSE(fs::exists(root / "Pictures"));
}

}  // namespace
