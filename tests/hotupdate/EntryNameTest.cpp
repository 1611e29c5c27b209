// Which server entry names the device takes as paths below a bundle folder.
#include <gtest/gtest.h>

#include "hotupdate/EntryName.h"

// The table pins both sides of each rule: "a..b/c.d" is taken, while "a/.." and ".." are refused,
// so two dots matter only as a whole path segment.
TEST(CheckEntryName, TakesRelativePathsAndRefusesWhatCouldLeaveTheFolder) {
    struct Case {
        std::string name;
        bool taken;
    };
    // The explicit length 3 keeps the zero byte inside the name; a plain literal would end at "a".
    const Case cases[] = {
        {"lua/init", true}, {"ui/main window.bundle", true},
        {"数据/表", true},  {"a..b/c.d", true},
        {".hidden", true},  {"", false},
        {"/abs", false},    {"lua/", false},
        {"lua//a", false},  {"./a", false},
        {"a/..", false},    {"..", false},
        {"a\\b", false},    {std::string("a\0b", 3), false},
        {"a\tb", false},    {"a\x7f", false},
    };
    // CheckEntryName's result converts to true on refusal, hence the negation.
    for (const Case& c : cases) EXPECT_EQ(!CheckEntryName(c.name), c.taken) << c.name;
}
