// The device-events file: each form of line, and malformed lines named by number.
#include <gtest/gtest.h>

#include "app/host/DeviceEvents.h"

using App::DeviceEvent;
using App::ParseDeviceEvents;

// The input mixes a comment, a blank line and a CRLF ending in with the events, so the exact
// values below also show that none of these leaves a trace in the result.
TEST(DeviceEvents, ParsesEveryFormOfLine) {
    // Adjacent literals join before the parser sees them, so the pointer line reads "2.5 @pointer
    // tap 10 20.5" although it is split here.
    auto events = ParseDeviceEvents(
        "# comment\n\n1.5 SDKControl OnLoginSuccess token with spaces\r\n2 @key Escape\n2.5 @pointer tap 10 "
        "20.5\n"
        "3 @focus false\n4 @pause true\n5 @quit\n6 SDKControl OnXiao7Loginout\n7 @acceleration 0.5 -1 "
        "-0.25\n");
    // Ten lines go in; the comment and the blank one give no event, which leaves eight. This must
    // stop the test on failure because the checks below index up to 7.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].kind, DeviceEvent::Kind::Message);
    EXPECT_DOUBLE_EQ(events[0].time, 1.5);
    EXPECT_EQ(events[0].object, "SDKControl");
    EXPECT_EQ(events[0].operation, "OnLoginSuccess");
    // The argument is the rest of the line with its inner spaces, less the \r that stood before
    // the newline.
    EXPECT_EQ(events[0].argument, "token with spaces");
    EXPECT_EQ(events[1].kind, DeviceEvent::Kind::Key);
    EXPECT_EQ(events[2].kind, DeviceEvent::Kind::Pointer);
    EXPECT_EQ(events[2].argument, "tap");
    EXPECT_FLOAT_EQ(events[2].y, 20.5f);
    EXPECT_EQ(events[3].argument, "false");
    EXPECT_EQ(events[4].kind, DeviceEvent::Kind::Pause);
    EXPECT_EQ(events[5].kind, DeviceEvent::Kind::Quit);
    // A message may leave out its argument and gets an empty one, whereas leaving out the
    // operation is an error in the next test.
    EXPECT_EQ(events[6].argument, "");
    EXPECT_EQ(events[7].kind, DeviceEvent::Kind::Acceleration);
    EXPECT_FLOAT_EQ(events[7].x, 0.5f);
    EXPECT_FLOAT_EQ(events[7].y, -1);
    EXPECT_FLOAT_EQ(events[7].z, -0.25f);
}

// Each text must throw DeviceEventsError with the given words somewhere in its message; the words
// are either the line number or the cause.
TEST(DeviceEvents, MalformedLinesAreErrorsWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"soon SDKControl Hello\n", "line 1"},
        {"1 SDKControl\n", "line 1"},
        {"1 @key\n", "unknown key"},
        {"#\n1 @focus maybe\n", "line 2"},
        {"1 @pointer press 1 2\n", "@pointer"},
        {"1 @pointer tap 1\n", "@pointer"},
        {"1 @acceleration 0 0\n", "@acceleration"},
        {"1 @acceleration 0 0 1 2\n", "@acceleration"},
        {"1 @acceleration 0 nan 1\n", "@acceleration"},
        {"-1 @quit\n", "line 1"},
        {"1\n", "nothing after the time"},
        {"nan SDKControl Hello\n1 @quit\n", "line 1"},
        {"0 @quit\n-nan @quit\n", "line 2"},
        {"inf @quit\n", "line 1"},
        {"1 @quit\nInfinity @quit\n", "line 2"},
        {"1e400 @quit\n", "line 1"},
        {"2 @quit\n1.5 @quit\n", "line 2: time 1.5 is earlier"},
        {"2 @quit\n\n# c\n1 @quit\n", "line 4"}};
    for (const auto& [text, reason] : cases) {
        try {
            ParseDeviceEvents(text);
            // This failure does not end the loop, so one accepted text does not hide the cases
            // after it. An exception of another type is not caught below and fails the test.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const App::DeviceEventsError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

TEST(DeviceEvents, EqualTimesKeepFileOrder) {
    // Equal times are allowed; only a lower one is refused. The commented-out 0.5 would be out of
    // order after 1, so its line has to be skipped before its time is looked at.
    auto events = ParseDeviceEvents("0 @focus false\n1 SDKControl A\n1 SDKControl B\n# 0.5 @quit\n1 @quit\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].operation, "A");
    EXPECT_EQ(events[2].operation, "B");
    EXPECT_EQ(events[3].kind, DeviceEvent::Kind::Quit);
}

namespace {

// The argument of the only event of `text`, which must be a native message.
std::string ArgumentOf(const std::string& text) {
    auto events = ParseDeviceEvents(text);
    // The size is tested first, so an empty result is never indexed. The failure is recorded here
    // because the empty string returned could equal the argument a case expects.
    if (events.size() != 1 || events[0].kind != DeviceEvent::Kind::Message) {
        ADD_FAILURE() << "not one message: " << text;
        return {};
    }
    return events[0].argument;
}

// Writes `bytes` in the quoted form with \xHH for every byte that is not printable ASCII.
std::string Quoted(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xe4 is negative and its shifted value would index
        // before the digits. Unsigned, 0xe4 gives 14 and 4, written \xe4.
        auto u = static_cast<unsigned char>(c);
        // These two are printable as well, so they must be tested before the printable range;
        // copied bare, a quote would end the argument and a backslash would start an escape.
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += std::string("\\x") + digits[u >> 4] + digits[u & 15];
    }
    return out + "\"";
}

}  // namespace

TEST(DeviceEvents, QuotedArgumentsDecodeByteForByte) {
    using namespace std::string_literals;
    // Raw literals pass their backslashes on to the parser, while in ordinary ones the compiler
    // has already made real tabs and bytes of them. The s suffix keeps expected strings whole past
    // a zero byte; without it the one that begins with \0 would be empty. After the closing quote
    // only blanks and the line ending may follow.
    const std::pair<std::string, std::string> cases[] = {
        {R"(1 SDKControl Op "  leading spaces")", "  leading spaces"},
        {R"(1 SDKControl Op "")", ""},
        {R"(1 SDKControl Op "two\nlines")", "two\nlines"},
        {R"(1 SDKControl Op "\r\t\\\"")", "\r\t\\\""},
        {R"(1 SDKControl Op "\x00\x7f\xFF\xe4\xB8\xAD")", "\0\x7f\xff\xe4\xb8\xad"s},
        {R"(1 SDKControl Op "\"quoted\" \\ and \x41\x00")", "\"quoted\" \\ and A\0"s},
        {"1 SDKControl Op \"raw\ttab and \xe4\xb8\xad\"", "raw\ttab and \xe4\xb8\xad"},
        {R"(1 SDKControl Op "# not a comment")", "# not a comment"},
        {"1 SDKControl Op \"blanks after the quote\" \t ", "blanks after the quote"},
        {"1 SDKControl Op \"crlf line\"\r\n", "crlf line"},
        {"1 SDKControl Op \"trailing blanks kept  \"\r\n", "trailing blanks kept  "},
        {R"(1 SDKControl Op     "after many spaces")", "after many spaces"},
        // Unquoted arguments stay as they were: the rest of the line, escapes not decoded.
        {R"(1 SDKControl Op a "b" c\n)", R"(a "b" c\n)"},
        {R"(1 SDKControl Op x")", R"(x")"},
        {"1 SDKControl Op plain  \r\n", "plain  "},
    };
    for (const auto& [line, argument] : cases) EXPECT_EQ(ArgumentOf(line), argument) << line;
}

TEST(DeviceEvents, EveryByteStringSurvivesTheQuotedForm) {
    // Holds each of the 256 byte values once, so the zero byte, the newline, the quote and the
    // backslash all pass through both directions.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The sample "\\x41" is four characters that look like an escape. Quoted doubles its
    // backslash, so it must come back as those four and not as the letter A.
    const std::string samples[] = {all, std::string(3, '\0'), "\n", " ", "\"\\\"", "\\x41", "a\r\nb"};
    for (const auto& bytes : samples)
        EXPECT_EQ(ArgumentOf("0 SDKControl Op " + Quoted(bytes) + "\n"), bytes) << Quoted(bytes);
}

TEST(DeviceEvents, MalformedQuotedArgumentsNameTheirLine) {
    // The line is checked as the start of the message and the reason anywhere in it.
    struct Case {
        std::string text;
        const char* line;
        const char* reason;
    };
    // An escaped quote does not close the argument, and a quoted argument cannot run on to the
    // next line. The text that stops right after \x has no newline either, so the parser must
    // notice the end of input while it looks for digits. A control byte after a backslash is named
    // by its value, as byte 0x01.
    const Case cases[] = {
        {"1 SDKControl Op \"no end\n", "line 1:", "no closing \""},
        {"1 SDKControl Op \"escaped end\\\"\n", "line 1:", "no closing \""},
        {"1 SDKControl Op \"backslash last\\\n", "line 1:", "no closing \""},
        {"1 SDKControl Op \"split\n over lines\"\n", "line 1:", "no closing \""},
        {"# fine\n1 @quit\n1 SDKControl Op \"\\q\"\n", "line 3:", "unknown escape \\q"},
        {"1 SDKControl Op \"\\u0041\"\n", "line 1:", "unknown escape \\u"},
        {std::string("1 SDKControl Op \"\\\x01\"\n"), "line 1:", "byte 0x01"},
        {"1 SDKControl Op \"\\x4\"\n", "line 1:", "two hex digits"},
        {"1 SDKControl Op \"\\xG0\"\n", "line 1:", "two hex digits"},
        {"1 SDKControl Op \"\\x", "line 1:", "two hex digits"},
        {"\n\n1 SDKControl Op \"a\" b\n", "line 3:", "after the closing"},
        {"1 SDKControl Op \"a\"\"b\"\n", "line 1:", "after the closing"},
    };
    for (const auto& c : cases) {
        try {
            ParseDeviceEvents(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const App::DeviceEventsError& e) {
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so 0 means
            // that the message begins with the line number.
            EXPECT_EQ(what.rfind(c.line, 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}
