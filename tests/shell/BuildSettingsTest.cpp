// Build settings, their derived URLs and the service locator's forwarding properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"

namespace {

// Exercises settings that live in static state: BuildSettings holds the values, GlobalDefine
// derives URLs and names from them, and Provider is a front through which they are read and partly
// set. Because that state outlasts a test, the fixture resets all three classes before and after
// each one. Values arrive through setters or through ini text, which WriteIni saves to a file for
// LoadFile. The later tests check that a refused file gives a reason and, for the timeout and the
// analytics host, leaves the value alone.
class BuildSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSettings::Reset();
        GlobalDefine::Reset();
        Provider::Clear();
    }
    // Resetting again afterwards keeps these values from reaching other suites in the same
    // process.
    void TearDown() override { SetUp(); }
    std::string WriteIni(const std::string& text) {
        // The name is built from the run's random seed and the test's name, so repeated calls
        // within one test overwrite the same file. Load each text before writing the next.
        auto path = std::filesystem::temp_directory_path() /
                    ("vantra-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        // The temporary stream closes at the end of the statement, so the text is complete before
        // LoadFile opens the path.
        std::ofstream(path) << text;
        return path.string();
    }
};

// Exposes the entry component's writers, as server discovery uses them.
struct Discovery : BuildSettings {
    static void Answer(int type, const std::string& ip) { SetDiscovery(type, ip); }
    // Sets the own address directly, so the whitelist test needs no network lookup.
    static void Mine(const std::string& ip) { SetMineIP(ip); }
};

}  // namespace

TEST_F(BuildSettingsTest, DerivedValuesFollowTheBuildValues) {
    // The base URL ends in a slash here and the derived paths contain no double one.
    BuildSettings::SetContentBaseUrl("http://cdn.test/bucket/");
    EXPECT_EQ(GlobalDefine::ABSuffix(), ".ab");
    EXPECT_EQ(GlobalDefine::_hotfixServerPath(), "http://cdn.test/bucket/android_vosk/android_vosk");
    EXPECT_EQ(GlobalDefine::serverPath(), "http://cdn.test/bucket/ServerPath/ensaro_3.txt");
    EXPECT_EQ(GlobalDefine::ChannelStr(), "ensaro");
    EXPECT_FALSE(GlobalDefine::isDownAll());
}

TEST_F(BuildSettingsTest, ChannelFamilyIsTheTextBeforeTheFirstUnderscore) {
    // Text without an underscore is returned whole, a leading underscore gives an empty family,
    // and "a_b_c" stops at the first one, giving "a".
    const std::pair<std::string, std::string> cases[] = {
        {"ensaro_3", "ensaro"}, {"pulvik", "pulvik"}, {"_x", ""}, {"a_b_c", "a"}};
    for (const auto& [channel, family] : cases) {
        // Derived values stay fixed after their first read, so without this reset every later case
        // would still see the first case's family.
        GlobalDefine::Reset();
        BuildSettings::SetChannel(channel);
        EXPECT_EQ(GlobalDefine::ChannelStr(), family) << channel;
    }
}

TEST_F(BuildSettingsTest, DerivedValuesAreFixedAtTheFirstRead) {
    // This read is what fixes the derived values; it has to come before the channel changes.
    std::string before = GlobalDefine::serverPath();
    Provider::SetChannel("tolmar");
    EXPECT_EQ(Provider::Channel(), "tolmar");
    EXPECT_EQ(BuildSettings::Channel(), "tolmar");
    EXPECT_EQ(GlobalDefine::serverPath(), before);
    // ChannelStr is read here for the first time in this test, yet it still has the old family:
    // reading serverPath fixed it too.
    EXPECT_EQ(GlobalDefine::ChannelStr(), "ensaro");
}

TEST_F(BuildSettingsTest, DiscoveryResultsStartEmptyAndTheRegistryStartsNull) {
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_EQ(Provider::GetServerType(), 1);
    EXPECT_TRUE(Provider::IsOpenHotFix());
    // These five stay null until something registers an object, so code that runs early must
    // expect null.
    EXPECT_EQ(Provider::ScriptRoot(), nullptr);
    EXPECT_EQ(Provider::SDKControl(), nullptr);
    EXPECT_EQ(Provider::IResObj(), nullptr);
    EXPECT_EQ(Provider::IResMgr(), nullptr);
    EXPECT_EQ(Provider::CoroutineStarter(), nullptr);
}

TEST_F(BuildSettingsTest, IsWhiteListIsAnOrdinalSubstringTestOfTheOwnAddress) {
    // The setting is one comma-joined text, not a list of separate addresses.
    BuildSettings::LoadFile(WriteIni("[credentials]\nwhiteListAddress = 127,100,100,100\n"));
    EXPECT_FALSE(Provider::IsWhiteList());  // the own address is empty until it is looked up
    // The own address must contain the whole setting, not the reverse. "127,100,100,10" is a part
    // of the setting, one character short, so it doesn't match, while extra characters around the
    // full text do.
    const std::pair<std::string, bool> cases[] = {
        {"127.100.100.100", false},  // dotted text never holds the comma-joined address
        {"x127,100,100,100y", true},
        {"127,100,100,10", false}};
    for (const auto& [ip, expected] : cases) {
        Discovery::Mine(ip);
        EXPECT_EQ(Provider::IsWhiteList(), expected) << ip;
    }
}

TEST_F(BuildSettingsTest, SettingsFilePicksTableRowsByFieldName) {
    // The file names table fields and the getters return the row's value: ios1 reads back as
    // "derwick" and quickPlatform as "quick".
    BuildSettings::LoadFile(
        WriteIni("[build]\nchannel = pulvik\nsubChannel = ios1\nplatformChannel = quickPlatform\n"
                 "[content]\nbaseUrl = http://127.0.0.1:9/x\n"));
    EXPECT_EQ(Provider::Channel(), "pulvik");
    EXPECT_EQ(Provider::SubChannel(), "derwick");
    EXPECT_EQ(Provider::Platform_channel(), "quick");
    // The file's URL has no trailing slash; one is added so that paths can be appended directly.
    EXPECT_EQ(GlobalDefine::ossPath(), "http://127.0.0.1:9/x/");
}

TEST_F(BuildSettingsTest, BadSettingsFilesAreRejectedWithTheReason) {
    // Each pair is a file's text and a fragment its error message must contain. They cover an
    // unknown row, an unknown key, a wrong digit count, an out-of-range number, a wrong URL scheme
    // and text that isn't ini at all.
    const std::pair<std::string, std::string> cases[] = {
        {"[build]\nchannel = ensaro_9\n", "unknown Config_Channel field \"ensaro_9\""},
        {"[build]\ncolour = red\n", "unknown setting build.colour"},
        {"[credentials]\nquickProductKey = 123\n", "8 decimal digits"},
        {"[credentials]\nscriptXorKey = 300\n", "0 to 255"},
        {"[content]\nbaseUrl = ftp://x/\n", "http:// or https://"},
        {"no section line\n", "syntax error"}};
    for (const auto& [text, reason] : cases) {
        try {
            BuildSettings::LoadFile(WriteIni(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SettingsError& e) {
            // Only the fragment is searched for, so the message may hold more, such as the path.
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(BuildSettings::LoadFile("/nonexistent/settings.ini"), SettingsError);
}

TEST_F(BuildSettingsTest, AFolderIsAnUnreadableSettingsFileNotAnEmptyOne) {
    std::string folder = std::filesystem::temp_directory_path().string();
    try {
        BuildSettings::LoadFile(folder);
        ADD_FAILURE() << "a folder was read as settings";
    } catch (const SettingsError& e) {
        // rfind with position 0 can match only at the start, so this tests for a prefix; whatever
        // follows the folder name is left open.
        EXPECT_EQ(std::string(e.what()).rfind("cannot read settings file " + folder, 0), 0u) << e.what();
    }
}

TEST_F(BuildSettingsTest, PlatformNamesTheBundleFolder) {
    const std::pair<Engine::RuntimePlatform, std::string> cases[] = {
        {Engine::RuntimePlatform::Android, "Android"},
        {Engine::RuntimePlatform::IPhonePlayer, "iOS"},
        {Engine::RuntimePlatform::WindowsPlayer, "Windows"},
        {Engine::RuntimePlatform::LinuxPlayer, "Linux"}};
    for (const auto& [platform, name] : cases) {
        // Only the platform differs between the cases; the other arguments are placeholders.
        Engine::Application::Configure("p", "s", "d", platform, false);
        EXPECT_EQ(Provider::Platform(), name);
    }
    // The fixture doesn't reset Application, so Android is put back by hand for the tests that
    // follow.
    Engine::Application::Configure("p", "s", "d", Engine::RuntimePlatform::Android, false);
}

TEST_F(BuildSettingsTest, TheDiscoveryTimeoutIsAWholeFiniteNumberAboveZero) {
    const std::pair<std::string, double> accepted[] = {
        {"0.5", 0.5}, {"30", 30}, {"1e-3", 0.001}, {"1e9", 1e9}};
    for (const auto& [text, seconds] : accepted) {
        BuildSettings::LoadFile(WriteIni("[content]\ndiscoveryTimeoutSeconds = " + text + "\n"));
        EXPECT_EQ(BuildSettings::DiscoveryTimeoutSeconds(), seconds) << text;
    }
    // Some of these would get past a plain number parser: "1x" starts with a valid number, "0x10"
    // is hexadecimal, "nan" and "inf" are accepted words, and "1e999" is too large for a double.
    for (const char* text : {"0", "-1", "nan", "inf", "-inf", "abc", "", "1x", "0x10", "1e999"}) {
        // The accepted cases left 1e9 behind; resetting restores the default of 10 that the last
        // check relies on.
        BuildSettings::Reset();
        try {
            BuildSettings::LoadFile(
                WriteIni(std::string("[content]\ndiscoveryTimeoutSeconds = ") + text + "\n"));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("finite number of seconds above 0"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(BuildSettings::DiscoveryTimeoutSeconds(), 10) << text;  // a refused value changes nothing
    }
}

TEST_F(BuildSettingsTest, TheAnalyticsHostIsAWebUrlOrEmptyAndTheDefaultBuildNamesOne) {
    EXPECT_EQ(BuildSettings::AnalyticsHost(), "");  // no address is built in
    // The macro is a string literal, joined with the path at compile time, so the test finds the
    // file from any working directory.
    BuildSettings::LoadFile(VANTRA_SOURCE_DIR "/config/default.ini");
    // Checks only the beginning, which leaves the port free to change.
    EXPECT_EQ(BuildSettings::AnalyticsHost().rfind("http://127.0.0.1:", 0), 0u)
        << BuildSettings::AnalyticsHost();
    // An empty host is a valid value and replaces the one loaded before; it isn't skipped as
    // missing.
    BuildSettings::LoadFile(WriteIni("[analytics]\nhost =\n"));
    EXPECT_EQ(BuildSettings::AnalyticsHost(), "");
    BuildSettings::LoadFile(WriteIni("[analytics]\nhost = https://127.0.0.1:9/in\n"));
    EXPECT_EQ(BuildSettings::AnalyticsHost(), "https://127.0.0.1:9/in");
    // A wrong scheme, no scheme and a local file URL are all refused.
    for (const char* text : {"ftp://127.0.0.1/", "127.0.0.1:9", "file:///x"}) {
        EXPECT_THROW(BuildSettings::LoadFile(WriteIni(std::string("[analytics]\nhost = ") + text + "\n")),
                     SettingsError)
            << text;
        // The last accepted host must survive each refused file.
        EXPECT_EQ(BuildSettings::AnalyticsHost(), "https://127.0.0.1:9/in") << text;
    }
}
