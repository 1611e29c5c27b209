// The preference store: typed values, persistence in P across reloads, atomic saves, damaged files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"
#include "engine/MainThread.h"
#include "engine/PlayerPrefs.h"
#include "support/EndedProcess.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// Tests the preference store through its calls and through the JSON file it keeps: what survives a
// save and reload, what a failed save leaves behind, and how damaged or hand-written files are
// read. The fixture gives each test its own temporary folder, points the persistent data path at
// it and collects warnings for the tests to count. Paths and store are shared by the whole
// process, so the old paths are recorded first and put back at the end. Reload drops the values in
// memory, and must follow any change of folder or file.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Claim();
        // Must be read before UseP, which replaces the persistent path that TearDown restores.
        saved = {Application::persistentDataPath(), Application::streamingAssetsPath(),
                 Application::dataPath()};
        base = fs::temp_directory_path() / ("vantra-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder of this name may be left from an earlier run.
        fs::remove_all(base);
        UseP(base / "p");
        Debug::SetLogCallback([this](const std::string& message, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(message);
        });
    }
    void TearDown() override {
        // The callback holds `this`, so it has to go before the fixture is destroyed.
        Debug::ClearLogCallback();
        Application::Configure(saved[0], saved[1], saved[2], Application::platform(),
                               Application::isEditor());
        PlayerPrefs::Reload();
        fs::remove_all(base);
    }
    void UseP(const fs::path& p) {
        fs::create_directories(p);
        Application::Configure(p.string(), saved[1], saved[2], Application::platform(),
                               Application::isEditor());
        PlayerPrefs::Reload();
    }
    void WriteFile(const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before Reload.
        std::ofstream(PlayerPrefs::FilePath(), std::ios::binary) << text;
        PlayerPrefs::Reload();
    }
    std::vector<std::string> ListingOfP() {
        std::vector<std::string> names;
        // Names starting with a dot are listed too, so a leftover temporary file would show up
        // here.
        for (auto& e : fs::directory_iterator(Application::persistentDataPath()))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::array<std::string, 3> saved;
    fs::path base;
    std::vector<std::string> warnings;
};
}  // namespace

TEST_F(PlayerPrefsTest, ValuesOfEachTypeSurviveSaveAndReload) {
    PlayerPrefs::SetInt("ingame", 1);
    PlayerPrefs::SetInt("lowest", INT_MIN);
    // 0.1 has no exact binary form, and the check below asks for the identical float, so the
    // number written must have enough digits to give it back.
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetFloat("tiny", -1.5e-38f);
    PlayerPrefs::SetString("name", "玩家 \"one\"\n");
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("ingame"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("lowest"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), -1.5e-38f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "玩家 \"one\"\n");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty string is a value, so the default is not used.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("ScreenOrientation"));
    EXPECT_EQ(PlayerPrefs::GetInt("ScreenOrientation", 7), 7);
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
    PlayerPrefs::SetInt("k", 3);
    // Nothing is converted: the int 3 reads neither as "3" nor as 3.0.
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    PlayerPrefs::SetString("k", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "now text");
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyOnSave) {
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(fs::exists(PlayerPrefs::FilePath()));
    PlayerPrefs::Reload();  // drops the unsaved value
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));

    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    PlayerPrefs::Save();
    // A deletion is a change like any other and needs its own Save, or the reload would bring the
    // key back.
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PlayerPrefsTest, ReadsLazilyFromTheCurrentP) {
    // A file put there before first use, in the documented layout.
    WriteFile(R"({"format": 1, "values": {"ScreenOrientation": {"int": 1}, "who": {"string": "first"}}})");
    EXPECT_EQ(PlayerPrefs::GetInt("ScreenOrientation"), 1);

    UseP(base / "other");  // the host moved P: Reload reads the new folder
    EXPECT_FALSE(PlayerPrefs::HasKey("who"));
    PlayerPrefs::SetString("who", "second");
    PlayerPrefs::Save();
    // Finding "first" here shows that the save of "second" went to the other folder only.
    UseP(base / "p");
    EXPECT_EQ(PlayerPrefs::GetString("who"), "first");
}

TEST_F(PlayerPrefsTest, SavesReplaceTheFileWholeAndLeaveNothingElse) {
    PlayerPrefs::SetString("v", "one");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("v", "two");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ListingOfP(), std::vector<std::string>{PlayerPrefs::FileName});
    // An unreadable file becomes "", which the parser rejects by throwing, so it cannot pass for
    // an empty document.
    nlohmann::json doc = nlohmann::json::parse(ReadWholeFile(PlayerPrefs::FilePath()).value_or(""));
    EXPECT_EQ(doc["values"]["v"]["string"], "two");
}

TEST_F(PlayerPrefsTest, ASaveThatCannotReplaceTheFileKeepsTheChangesAndLeavesNoTemporaryFile) {
    PlayerPrefs::SetInt("kept", 5);
    // A file cannot be renamed over a directory, so the save fails whatever the user's permissions
    // are.
    fs::create_directories(PlayerPrefs::FilePath());  // a folder where the file should go
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(ListingOfP(), std::vector<std::string>{PlayerPrefs::FileName});
    EXPECT_TRUE(fs::is_directory(PlayerPrefs::FilePath()));
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);

    // This removes the folder only if it is empty, and throws if the failed save had put something
    // inside.
    fs::remove(PlayerPrefs::FilePath());
    EXPECT_TRUE(PlayerPrefs::Save());  // still unsaved, so the next save writes it
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
}

TEST_F(PlayerPrefsTest, ADamagedFileIsLoggedAndReadsAsEmpty) {
    // The last five are valid JSON with a wrong layout. Three of them hold a good "a", so its
    // absence shows that the whole file is refused. The explicit length 11 keeps the bytes after
    // the leading NUL, which would otherwise end the string at once.
    const std::vector<std::string> damaged = {
        "",
        "{",
        std::string("\x00\xff\xfe garbage", 11),
        "[1, 2]",
        R"({"values": {"a": {"int": 1}}})",
        R"({"format": 2, "values": {"a": {"int": 1}}})",
        R"({"format": "1", "values": {"a": {"int": 1}}})",
        R"({"format": 1, "values": [1]})",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        warnings.clear();
        WriteFile(text);
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        // One warning for the file, not one for each value in it.
        EXPECT_EQ(warnings.size(), 1u);
    }
    // Saving afterwards writes a good file over the damaged one.
    PlayerPrefs::SetInt("a", 9);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
}

TEST_F(PlayerPrefsTest, UnreadableValuesAreSkippedOneByOne) {
    WriteFile(R"({"format": 1, "values": {
        "good": {"int": 4}, "word": {"int": "four"}, "wide": {"int": 4294967296}, "huge": {"float": 1e300},
        "two": {"int": 1, "float": 2}, "bare": 5, "fine": {"float": 2.5},
        "unsigned": {"int": 18446744073709551615}, "wide char": {"bytes": "\u4e2d"}, "number": {"bytes": 5}}})");
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("fine"), 2.5f);
    for (const char* key : {"word", "wide", "huge", "two", "bare", "unsigned", "wide char", "number"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(warnings.size(), 8u);
}

TEST_F(PlayerPrefsTest, NonFiniteFloatsAreRefused) {
    PlayerPrefs::SetFloat("f", 1.0f);
    // JSON has no notation for infinity or NaN. A refused set leaves the key as it was: "f" keeps
    // 1.0, and "g" never comes to exist.
    PlayerPrefs::SetFloat("f", std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("g", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("g"));
    EXPECT_EQ(warnings.size(), 2u);
}

namespace {
struct ByteString {
    const char* name;
    std::string bytes;
};
// Strings with a NUL inside give their length, since a plain literal would be cut at the first
// NUL. The invalid ones fail UTF-8 in different ways: "\xf4\x90\x80\x80", for example, works out
// as 0x110000, one past the last code point.
const std::vector<ByteString> kByteStrings = {
    {"empty", ""},
    {"valid UTF-8", "玩家 one"},
    {"embedded NUL", std::string("a\0b\0", 4)},
    {"only 0xFF", "\xff"},
    {"text then 0xFF", "name\xff"},
    {"lone continuation byte", "\x80"},
    {"cut-off sequence", "\xe4\xb8"},
    {"overlong NUL", "\xc0\x80"},
    {"lone high surrogate as CESU", "\xed\xa0\x80"},
    {"surrogate pair as CESU", "\xed\xa0\xbd\xed\xb8\x80"},
    {"above U+10FFFF", "\xf4\x90\x80\x80"},
    {"NUL and invalid mixed", std::string("\0\xfe\xff\0x", 5)},
};
}  // namespace

TEST_F(PlayerPrefsTest, StringsOfAnyBytesReadBackExactlyAfterAFreshLoad) {
    std::string everyByte;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    std::vector<ByteString> cases = kByteStrings;
    cases.push_back({"every byte", everyByte});
    for (size_t i = 0; i < cases.size(); ++i) {
        PlayerPrefs::SetString("value " + std::to_string(i), cases[i].bytes);
        // The prefixes keep these keys apart from the "value N" keys, and make the key non-empty
        // even for the empty string.
        PlayerPrefs::SetInt("key " + cases[i].bytes, static_cast<int>(i));  // the same bytes as a key
    }
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The default "missing" tells a lost key from the empty string, which is a real value
        // here.
        EXPECT_EQ(PlayerPrefs::GetString("value " + std::to_string(i), "missing"), cases[i].bytes);
        EXPECT_EQ(PlayerPrefs::GetInt("key " + cases[i].bytes, -1), static_cast<int>(i));
    }
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

TEST_F(PlayerPrefsTest, TheFileStaysStrictUtf8JsonWithValidTextAsItIsAndOtherBytesMarked) {
    PlayerPrefs::SetString("plain", "玩家");
    PlayerPrefs::SetString("raw", "name\xff");
    PlayerPrefs::SetInt("k\xfe", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string text = ReadWholeFile(PlayerPrefs::FilePath()).value_or("");
    nlohmann::json doc = nlohmann::json::parse(text);  // throws on invalid UTF-8
    // The whole object is compared, so a second type entry beside "string" would fail as well.
    EXPECT_EQ(doc["values"]["plain"], nlohmann::json({{"string", "玩家"}}));
    // One character per byte: the ASCII stays readable, 0xFF is U+00FF.
    EXPECT_EQ(doc["values"]["raw"], nlohmann::json({{"bytes", "name\u00ff"}}));
    EXPECT_EQ(doc["byteKeys"]["k\u00fe"], nlohmann::json({{"int", 1}}));
    // Under "values" this name would mean the text U+00FE, two bytes in UTF-8, which is a
    // different key from the single byte 0xFE.
    EXPECT_FALSE(doc["values"].contains("k\u00fe"));
}

TEST_F(PlayerPrefsTest, MarkedBytesInAHandWrittenFileRead) {
    WriteFile(R"({"format": 1, "values": {"t": {"bytes": "a\u0000\u00ff"}, "s": {"string": "x\u0000y"}},
                  "byteKeys": {"\u00ff": {"int": 2}, "\u4e2d": {"int": 3}}})");
    EXPECT_EQ(PlayerPrefs::GetString("t"), std::string("a\0\xff", 3));
    EXPECT_EQ(PlayerPrefs::GetString("s"), std::string("x\0y", 3));
    EXPECT_EQ(PlayerPrefs::GetInt("\xff"), 2);
    EXPECT_EQ(warnings.size(), 1u);  // a byte key above U+00FF is no byte string

    warnings.clear();
    // A "byteKeys" of the wrong kind costs only that part, whereas a "values" of the wrong kind
    // makes the whole file read as empty.
    WriteFile(R"({"format": 1, "values": {"kept": {"int": 1}}, "byteKeys": []})");
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PlayerPrefsTest, TemporaryFilesOfKilledSavesAreRemovedWhenTheStoreOpens) {
    PlayerPrefs::SetInt("saved", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    fs::path p = Application::persistentDataPath();
    std::string prefix = std::string(".") + PlayerPrefs::FileName + ".tmp-";
    // A save killed before its rename, one from an earlier process with this id, one whose writer runs on
    // (it may still be renamed), and files that are no temporary copy of the preference file.
    std::string killed = prefix + std::to_string(TestSupport::EndedProcessId()) + "-1";
    // This process has no save under way when the store reopens, so a file with its id can be
    // removed although the id is running.
    std::string sameId = prefix + std::to_string(::getpid()) + "-7";
    // The parent process is alive during the test, so its id serves as that of a running writer.
    std::string running = prefix + std::to_string(::getppid()) + "-1";
    // A process id that is no number, a missing last part, another file's temporary copy with an
    // ended id, and an unrelated name: each differs from the pattern in one respect or more.
    std::vector<std::string> others = {
        prefix + "12x-1", prefix + "1",
        ".other.json.tmp-" + std::to_string(TestSupport::EndedProcessId()) + "-1", "notes.txt"};
    // The copies hold valid content with 2 in place of 1, so reading one by mistake would show in
    // the value.
    for (const std::string& name : std::vector<std::string>{killed, sameId, running})
        std::ofstream(p / name) << R"({"format": 1, "values": {"saved": {"int": 2}}})";
    for (const std::string& name : others) std::ofstream(p / name) << "x";
    PlayerPrefs::Reload();

    // This read also makes sure that the store has been opened before the files are looked for.
    EXPECT_EQ(PlayerPrefs::GetInt("saved"), 1);  // the file, not a temporary copy
    EXPECT_FALSE(fs::exists(p / killed));
    EXPECT_FALSE(fs::exists(p / sameId));
    EXPECT_TRUE(fs::exists(p / running));
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(p / name)) << name;
    PlayerPrefs::SetInt("saved", 3);
    ASSERT_TRUE(PlayerPrefs::Save());  // a save afterwards works as before
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("saved"), 3);
}
