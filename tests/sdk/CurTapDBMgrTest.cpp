// The analytics facade: one client call per operation with the build's values, none with app id "0", the
// event property table built from "/"-separated names and values, and its script face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/LuaTestSupport.h"
#include "sdk/CurTapDBMgr.h"
#include "sdk/CurTapDBMgrApi.h"
#include "shell/BuildSettings.h"
#include "support/RecordingTapDB.h"

namespace {

using RecordingClient = TestSupport::RecordingTapDB;

class CurTapDBMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSettings::Reset();
        BuildSettings::SetTapDBAppId("app-7");
        BuildSettings::SetChannel("ensaro_3");
        BuildSettings::SetGameVersion("2.4.6");
        // The facade is handed a plain pointer to a fixture member, so TearDown has to take it
        // back before the fixture is destroyed.
        Sdk::SetTapDBForTests(&client);
    }
    void TearDown() override {
        Sdk::SetTapDBForTests(nullptr);
        BuildSettings::Reset();
    }
    // Every operation once, in a fixed order.
    static void CallEach(CurTapDBMgr& m) {
        m.OnStart();
        m.SetUser("u 1", 1, 2, 33, "Name");
        m.SetLevel(9);
        m.SetServer("s1");
        m.OnResume();
        m.OnStop();
        m.SetHost("http://127.0.0.1:9/");
        m.SetCustomEventHost("http://127.0.0.1:8/");
        m.OnEvent("one");
        // The two OnEvent forms are both needed here: they log different markers, and the recorder
        // shows "none" for the short form and a table for the long one.
        m.OnEvent("three", std::string("a"), std::string("1"));
    }
    RecordingClient client;
    LuaTest::LogCapture log;
};

}  // namespace

TEST_F(CurTapDBMgrTest, EachOperationMakesExactlyOneClientCallWithTheBuildValues) {
    CallEach(CurTapDBMgr::Instance());
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{
                  "onStart app-7 ensaro_3 2.4.6 true", "setUser u 1 1 2 33 Name", "setLevel 9",
                  "setServer s1", "onResume", "onStop", "setHost http://127.0.0.1:9/",
                  "setCustomEventHost http://127.0.0.1:8/", "onEvent one none", "onEvent three {[a=1]}"}));
    // The values are read at each call.
    BuildSettings::SetChannel("pulvik");
    // Dropping the earlier calls leaves just the new start. It shows "pulvik" at once, so the
    // shared instance keeps no copy of the channel from its first call.
    client.calls.clear();
    CurTapDBMgr::Instance().OnStart();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"onStart app-7 pulvik 2.4.6 true"}));
}

TEST_F(CurTapDBMgrTest, WithAppIdZeroNothingReachesTheClientButTheEventMarkersAreLogged) {
    BuildSettings::SetTapDBAppId("0");
    CallEach(CurTapDBMgr::Instance());
    EXPECT_TRUE(client.calls.empty());
    // The short event form logs the 2s, the long form logs the 1s and then its name list. Logging
    // therefore comes before the app id check, while the per-property "str:" lines do not appear
    // at all.
    EXPECT_EQ(log.Count("22222222"), 1);
    EXPECT_EQ(log.Count("11111111"), 1);
    EXPECT_EQ(log.Count("a"), 1);  // the `_str` line
    EXPECT_FALSE(log.Contains("str:"));
}

TEST_F(CurTapDBMgrTest, PropertiesPairNamesWithValuesByPosition) {
    struct Case {
        // An absent list differs from an empty one: absent gives no pairs, whereas "" splits into
        // one empty piece and so gives the pair [=].
        std::optional<std::string> names, values;
        std::string sent;
        std::vector<std::string> lines;
    };
    // Pairs stop at the shorter list, so "a/b/c" with "1/2" gives a=1 and b=2 and drops c. In the
    // third case the log lines keep the input order (a, empty, b), but the sent table shows the
    // empty name first, so compare the two separately.
    const Case cases[] = {
        {"a/b/c", "1/2", "{[a=1][b=2]}", {"str:a_vale:1", "str:b_vale:2"}},
        {"a/b", "1/2/3", "{[a=1][b=2]}", {"str:a_vale:1", "str:b_vale:2"}},
        {"a//b", "1//2", "{[=][a=1][b=2]}", {"str:a_vale:1", "str:_vale:", "str:b_vale:2"}},
        {std::nullopt, "1/2", "{}", {}},
        {std::nullopt, std::nullopt, "{}", {}},
        {"a/b", std::nullopt, "{}", {}},  // no value list: every name is dropped
        {"", "", "{[=]}", {"str:_vale:"}},
        {"k", "v/w", "{[k=v]}", {"str:k_vale:v"}},
        {"n", "12.5", "{[n=12.5]}", {"str:n_vale:12.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.value_or("(none)") + " | " + c.values.value_or("(none)"));
        client.calls.clear();
        log.lines.clear();
        CurTapDBMgr().OnEvent("ev", c.names, c.values);
        EXPECT_EQ(client.calls, (std::vector<std::string>{"onEvent ev " + c.sent}));
        std::vector<std::string> logged;
        for (const auto& l : log.lines) logged.push_back(l.message);
        // The marker and the raw name list come before the property lines in every case; an absent
        // name list is logged as an empty line, not skipped.
        std::vector<std::string> expected{"11111111", c.names.value_or("")};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(logged, expected);
    }
}

TEST_F(CurTapDBMgrTest, ANameGivenTwiceFailsBeforeAnythingIsSent) {
    // The second case clashes on the empty name: "x//y/" splits into x, empty, y, empty, and with
    // four values both empty names are in use.
    for (auto [names, values] : {std::pair{"a/a", "1/2"}, std::pair{"x//y/", "1/2/3/4"}}) {
        SCOPED_TRACE(names);
        EXPECT_THROW(CurTapDBMgr::Instance().OnEvent("ev", std::string(names), std::string(values)),
                     std::invalid_argument);
    }
    EXPECT_TRUE(client.calls.empty());
    // A name past the value list is dropped, so it cannot clash.
    CurTapDBMgr::Instance().OnEvent("ev", std::string("a/a"), std::string("1"));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"onEvent ev {[a=1]}"}));
}

TEST_F(CurTapDBMgrTest, ScriptsReachEveryMemberAndPickOnEventByArgumentCount) {
    auto state = LuaTest::BoundState({Lua::Api::RegisterCurTapDBMgr});
    // The argument count picks the form, so two nils still choose the long one and send an empty
    // table, "{}", instead of "none". The number 1001 is accepted as an event name and arrives as
    // text. An object made with New reaches the same client as the shared instance.
    LuaTest::Eval(*state, R"(
        local m = CurTapDBMgr.Instance
        m:OnStart()
        m:SetUser("id", 0, 1, 20, "nm")
        m:SetLevel(3)
        m:SetServer("srv")
        m:OnResume()
        m:OnStop()
        m:SetHost("http://127.0.0.1:5/")
        m:SetCustomEventHost("http://127.0.0.1:6/")
        m:OnEvent("single")
        m:OnEvent("triple", "p/q", "7/8")
        m:OnEvent("absent", nil, nil)
        m:OnEvent(1001)
        CurTapDBMgr.New():SetLevel(4)
    )");
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{
                  "onStart app-7 ensaro_3 2.4.6 true", "setUser id 0 1 20 nm", "setLevel 3", "setServer srv",
                  "onResume", "onStop", "setHost http://127.0.0.1:5/",
                  "setCustomEventHost http://127.0.0.1:6/", "onEvent single none",
                  "onEvent triple {[p=7][q=8]}", "onEvent absent {}", "onEvent 1001 none", "setLevel 4"}));
    // No form takes two arguments, so the call is refused with an error naming the method.
    EXPECT_NE(LuaTest::ErrorOf(*state, "CurTapDBMgr.Instance:OnEvent('a', 'b')")
                  .find("invalid arguments to method: CurTapDBMgr.OnEvent"),
              std::string::npos);
    EXPECT_NE(
        LuaTest::ErrorOf(*state, "CurTapDBMgr.Instance:OnEvent('ev', 'a/a', '1/2')").find("given twice"),
        std::string::npos);
    EXPECT_NE(LuaTest::ErrorOf(*state, "CurTapDBMgr.Instance = 1"), "");
    EXPECT_NE(LuaTest::ErrorOf(*state, "CurTapDBMgr.Instance:SetLevel('high')"), "");
    state->Dispose();
}
