// The host's screen size flag: "WxH" read into whole pixel counts.
#include <gtest/gtest.h>

#include "app/host/ScreenHost.h"

using App::ParseScreenSize;

TEST(ScreenSize, ReadsWidthAndHeight) {
    EXPECT_EQ(ParseScreenSize("1280x720"), (std::pair{1280, 720}));
    EXPECT_EQ(ParseScreenSize("720X1280"), (std::pair{720, 1280}));
    EXPECT_EQ(ParseScreenSize("1x1"), (std::pair{1, 1}));
}

TEST(ScreenSize, RefusesWhatIsNotTwoPositiveWholeNumbers) {
    // The list covers missing parts, a zero or negative side, a third part, a fraction, a blank at
    // either end and letters. "99999x720" is well formed, so it shows that a side has an upper
    // limit too.
    for (const char* text : {"", "x", "1280", "1280x", "x720", "0x720", "1280x0", "-1x720", "1280x720x2",
                             "12.5x7", " 1280x720", "1280x720 ", "axb", "99999x720"})
        EXPECT_FALSE(ParseScreenSize(text)) << text;
}
