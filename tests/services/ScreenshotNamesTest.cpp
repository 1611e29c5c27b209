// The screenshot's file rules: stamps without leading zeros, plain names, the storage root, free names.
#include <gtest/gtest.h>

#include <set>

#include "services/ScreenshotNames.h"
#include "support/CalendarTime.h"

namespace fs = std::filesystem;
using namespace ScreenshotNames;

namespace {

using TestSupport::At;

// Checks the naming rules as plain functions, without taking a picture or touching a disk. A name
// is first built from a time or checked as given, then a folder is derived from the persistent
// path, and FreeName finally picks a name that is not taken there. Times are passed in and the
// existence test is a callback, so each case is fixed and repeatable.
TEST(ScreenshotNames, TimeStampsWriteSixNumbersWithoutSeparatorsOrLeadingZeros) {
    struct Case {
        std::tm time;
        const char* stamp;
    } cases[] = {
        {At(2024, 3, 5, 7, 8, 9), "202435789"},
        {At(2024, 12, 31, 23, 59, 59), "20241231235959"},
        {At(2000, 1, 1, 0, 0, 0), "200011000"},
        {At(2024, 10, 10, 10, 10, 10), "20241010101010"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeStamp(c.time), c.stamp);
    EXPECT_EQ(AutomaticName(At(2024, 3, 5, 7, 8, 9)), "Screenshot_202435789.png");
}

TEST(ScreenshotNames, ElevenJanuaryAndFirstNovemberGiveTheSameName) {
    // Without leading zeros, month 1 with day 11 and month 11 with day 1 both give "111", so both
    // stamps are 2024111159. A stamp is therefore not unique, and FreeName has to settle clashes.
    EXPECT_EQ(AutomaticName(At(2024, 1, 11, 1, 5, 9)), AutomaticName(At(2024, 11, 1, 1, 5, 9)));
}

TEST(ScreenshotNames, OnlyPlainFileNamesAreAccepted) {
    struct Case {
        // A std::string rather than a char pointer, so that the case with a NUL inside the name
        // keeps its full 7 bytes.
        std::string name;
        bool plain;
    } cases[] = {
        {"a.png", true},       {"Screenshot_202435789.png", true},
        {"截图 1.png", true},  {".hidden.png", true},
        {"noextension", true}, {"", false},
        {".", false},          {"..", false},
        {"../a.png", false},   {"a/b.png", false},
        {"/abs.png", false},   {"a.png/", false},
        {"a\\b.png", false},   {std::string("a\0b.png", 7), false},
    };
    // CheckFileName returns something that tests false for an accepted name, hence the negation.
    for (const auto& c : cases) EXPECT_EQ(!CheckFileName(c.name), c.plain) << "[" << c.name << "]";
}

TEST(ScreenshotNames, TheStorageRootEndsBeforeTheFirstComponentAndroid) {
    struct Case {
        const char* persistent;
        // Empty when no folder named exactly "Android" has something before it; otherwise the root
        // keeps its trailing slash.
        std::optional<std::string> root;
    } cases[] = {
        {"/storage/emulated/0/Android/data/x/files", "/storage/emulated/0/"},
        {"/storage/emulated/0/Android", "/storage/emulated/0/"},
        {"/a/Android/b/Android/c", "/a/"},                          // the first one
        {"/home/AndroidStudio/Android/p", "/home/AndroidStudio/"},  // a component, not a part of one
        {"/data/MyAndroid/x", std::nullopt},
        {"/data/android/x", std::nullopt},  // case counts
        {"/home/user/.config/vantra", std::nullopt},
        {"/Android/data", "/"},
        {"Android/data", std::nullopt},  // nothing before it
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StorageRoot(c.persistent), c.root) << c.persistent;
    EXPECT_EQ(PicturesFolder("/storage/emulated/0/"), fs::path("/storage/emulated/0/Pictures"));
}

TEST(ScreenshotNames, ATakenNameGetsTheFirstFreeNumberBeforeItsExtension) {
    struct Case {
        // The names the folder is pretended to hold; the callback below answers from this set.
        std::set<std::string> taken;
        std::string name;
        std::string chosen;
    } cases[] = {
        {{}, "Screenshot_1.png", "Screenshot_1.png"},
        {{"Screenshot_1.png"}, "Screenshot_1.png", "Screenshot_1_2.png"},
        {{"Screenshot_1.png", "Screenshot_1_2.png"}, "Screenshot_1.png", "Screenshot_1_3.png"},
        {{"Screenshot_1.png", "Screenshot_1_3.png"}, "Screenshot_1.png", "Screenshot_1_2.png"},
        {{"Screenshot_1.png", "Screenshot_1_2.png", "Screenshot_1_3.png", "Screenshot_1_4.png",
          "Screenshot_1_5.png", "Screenshot_1_6.png", "Screenshot_1_7.png", "Screenshot_1_8.png",
          "Screenshot_1_9.png"},
         "Screenshot_1.png",
         "Screenshot_1_10.png"},
        {{"shot"}, "shot", "shot_2"},
        {{"a.b.png"}, "a.b.png", "a.b_2.png"},
    };
    for (const auto& c : cases) {
        auto exists = [&](const fs::path& p) {
            // FreeName has to ask about full paths inside the given folder, not bare names.
            EXPECT_EQ(p.parent_path(), fs::path("/pics"));
            return c.taken.count(p.filename().string()) > 0;
        };
        // The plain name is tried first, then numbers from 2 upwards. A gap is filled: with _3
        // taken but _2 free, the result is _2. The count goes on past one digit, to _10.
        EXPECT_EQ(FreeName("/pics", c.name, exists), c.chosen);
    }
}

TEST(ScreenshotNames, AFolderWithEveryNumberTakenIsAnError) {
    // Every candidate is reported as taken, so the search must have an upper limit; without one
    // this call would never return.
    EXPECT_THROW(FreeName("/pics", "a.png", [](const fs::path&) { return true; }), std::runtime_error);
}

}  // namespace
