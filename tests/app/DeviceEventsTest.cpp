// The device-events file: each form of line, and malformed lines named by number.
#include <gtest/gtest.h>

#include "app/host/DeviceEvents.h"

using App::DeviceEvent;
using App::ParseDeviceEvents;

TEST(DeviceEvents, ParsesEveryFormOfLine) {
    auto events = ParseDeviceEvents(
        "# comment\n\n1.5 SDKControl OnLoginSuccess token with spaces\r\n2 @key Escape\n2.5 @pointer tap 10 20.5\n"
        "3 @focus false\n4 @pause true\n5 @quit\n6 SDKControl OnXiao7Loginout\n");
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, DeviceEvent::Kind::Message);
    EXPECT_DOUBLE_EQ(events[0].time, 1.5);
    EXPECT_EQ(events[0].object, "SDKControl");
    EXPECT_EQ(events[0].operation, "OnLoginSuccess");
    EXPECT_EQ(events[0].argument, "token with spaces");
    EXPECT_EQ(events[1].kind, DeviceEvent::Kind::Key);
    EXPECT_EQ(events[2].kind, DeviceEvent::Kind::Pointer);
    EXPECT_EQ(events[2].argument, "tap");
    EXPECT_FLOAT_EQ(events[2].y, 20.5f);
    EXPECT_EQ(events[3].argument, "false");
    EXPECT_EQ(events[4].kind, DeviceEvent::Kind::Pause);
    EXPECT_EQ(events[5].kind, DeviceEvent::Kind::Quit);
    EXPECT_EQ(events[6].argument, "");
}

TEST(DeviceEvents, MalformedLinesAreErrorsWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"soon SDKControl Hello\n", "line 1"},       {"1 SDKControl\n", "line 1"},
        {"1 @key\n", "unknown key"},                 {"#\n1 @focus maybe\n", "line 2"},
        {"1 @pointer press 1 2\n", "@pointer"},      {"1 @pointer tap 1\n", "@pointer"},
        {"-1 @quit\n", "line 1"},                    {"1\n", "nothing after the time"}};
    for (const auto& [text, reason] : cases) {
        try {
            ParseDeviceEvents(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const App::DeviceEventsError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}
