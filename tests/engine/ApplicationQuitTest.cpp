// The quit code: 0 to 255 exactly as asked, anything else 1 with a warning, and the first request decides.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MainThread.h"

using namespace Engine;

namespace {
// Sends quit codes to Application and checks the stored request and the warnings logged along the
// way. The request and the log callback are shared by the whole process, so SetUp resets one and
// installs the other, and TearDown undoes both. The callback collects only messages of type
// Warning, which lets the tests count them.
class ApplicationQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        Application::ResetQuit();
        Debug::SetLogCallback([this](const std::string& message, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(message);
        });
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        Debug::ClearLogCallback();
        Application::ResetQuit();
    }
    std::vector<std::string> warnings;
};
}  // namespace

TEST_F(ApplicationQuitTest, CodesFromZeroTo255AreKeptExactly) {
    for (int code : {0, 1, 2, 128, 254, 255}) {
        // Without this reset the first code, 0, would stay in force for the rest of the loop.
        Application::ResetQuit();
        Application::Quit(code);
        EXPECT_EQ(Application::QuitRequested(), code);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ApplicationQuitTest, OtherCodesBecomeOneWithAWarningNamingTheCode) {
    // The codes are doubles so that fractions, NaN and infinity reach Quit unchanged, and the
    // warning must show them as given.
    const std::pair<double, const char*> cases[] = {
        {256, "Quit(256)"},
        {-1, "Quit(-1)"},
        {512, "Quit(512)"},  // would read as 0 too
        {1.5, "Quit(1.5)"},
        {std::nan(""), "Quit(nan)"},
        {std::numeric_limits<double>::infinity(), "Quit(inf)"},
        {1e300, "Quit(1e+300)"},
    };
    for (const auto& [code, shown] : cases) {
        Application::ResetQuit();
        warnings.clear();
        Application::Quit(code);
        EXPECT_EQ(Application::QuitRequested(), 1) << shown;
        ASSERT_EQ(warnings.size(), 1u) << shown;
        EXPECT_NE(warnings[0].find(shown), std::string::npos) << warnings[0];
    }
}

TEST_F(ApplicationQuitTest, TheFirstRequestDecides) {
    Application::Quit(3);
    Application::Quit(256);
    Application::Quit(0);
    EXPECT_EQ(Application::QuitRequested(), 3);
    EXPECT_TRUE(warnings.empty());  // a later request changes nothing, so it says nothing
}
