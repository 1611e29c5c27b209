// Outside text in a log line: escaped control bytes, and a cut with the whole size.
#include <gtest/gtest.h>

#include "shell/LogExcerpt.h"

TEST(LogExcerpt, EscapesControlBytesAndCutsLongTextWithItsSize) {
    const std::string chinese = "服务器";  // three bytes a character
    struct Case {
        std::string text;
        size_t keep;
        std::string shown;
    };
    const Case cases[] = {
        {"2;127.0.0.1;1", 200, "2;127.0.0.1;1"},
        {"", 200, ""},
        {std::string("a\nb\r\tc\0d\x1b\x7f\\e", 12), 200, "a\\nb\\r\\tc\\x00d\\x1B\\x7F\\\\e"},
        {std::string(200, 'x'), 200, std::string(200, 'x')},
        {std::string(201, 'x'), 200, std::string(200, 'x') + "\u2026 (201 bytes)"},
        {std::string(70000, 'x'), 200, std::string(200, 'x') + "\u2026 (70000 bytes)"},
        // The cut never splits a character: "服" is bytes 0-2, so 4 bytes keep only it.
        {chinese, 4, "服\u2026 (9 bytes)"},
        {chinese, 3, "服\u2026 (9 bytes)"},
        {chinese, 2, "\u2026 (9 bytes)"},
        // A cut inside escaped bytes counts the bytes of the text, not of what is shown.
        {"\n\n\n\n", 2, "\\n\\n\u2026 (4 bytes)"},
        // Bytes that are not UTF-8 continuation runs are cut where the count says.
        {std::string(10, '\x80'), 4, std::string(4, '\x80') + "\u2026 (10 bytes)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogExcerpt(c.text, c.keep), c.shown) << c.text;
    }
}
