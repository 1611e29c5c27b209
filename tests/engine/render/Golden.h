// Frames compared with golden pictures (PNG files in tests/engine/render/data) channel by channel within a
// tolerance. A frame that differs is written next to the build as <name>.actual.png for a look; with
// VANTRA_UPDATE_GOLDENS=1 in the environment the golden is written from the frame instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/PixelImage.h"

namespace TestSupport {

inline std::string GoldenPath(const std::string& name) {
    return std::string(VANTRA_SOURCE_DIR) + "/tests/engine/render/data/" + name + ".png";
}

// Pixels whose channels differ by more than `tolerance` count as different; up to `allowedPixels` of them
// may (antialiased glyph edges differ between font builds).
inline ::testing::AssertionResult MatchesGolden(const Engine::Render::PixelImage& frame,
                                                const std::string& name, int tolerance = 8,
                                                int allowedPixels = 0) {
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("VANTRA_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::string error;
        if (!Engine::Render::WritePng(frame, path, &error))
            return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto golden = Engine::Render::DecodeImage(bytes, &error);
    const std::string actual = std::string(VANTRA_BINARY_DIR) + "/golden-failures/" + name + ".actual.png";
    auto fail = [&](const std::string& why) {
        std::filesystem::create_directories(std::filesystem::path(actual).parent_path());
        Engine::Render::WritePng(frame, actual);
        return ::testing::AssertionFailure() << name << ": " << why << " (the frame is in " << actual << ")";
    };
    if (!golden) return fail("no golden picture " + path + ": " + error);
    if (golden->width != frame.width || golden->height != frame.height)
        return fail("golden is " + std::to_string(golden->width) + "x" + std::to_string(golden->height) +
                    ", frame " + std::to_string(frame.width) + "x" + std::to_string(frame.height));
    int different = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            Engine::Render::Color32 a = frame.At(x, y), b = golden->At(x, y);
            if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
                std::abs(a.b - b.b) > tolerance || std::abs(a.a - b.a) > tolerance) {
                if (different++ == 0) firstX = x, firstY = y;
            }
        }
    if (different > allowedPixels)
        return fail(std::to_string(different) + " pixels differ, the first at (" + std::to_string(firstX) +
                    ", " + std::to_string(firstY) + ")");
    return ::testing::AssertionSuccess();
}

}  // namespace TestSupport
