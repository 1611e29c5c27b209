// The SDK bridges end to end: `vantra run` with the emulated device of --platform answering as --sdk says,
// every call in --sdk-record, and no token, key or payload in stdout, the log file or the record.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileRead.h"
#include "integration/Subprocess.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::Count;

namespace {

std::string LuaString(const std::string& s) {
    std::string out = "\"";
    // The loop variable is unsigned so that bytes above 127 stay positive: 0xe4 becomes \228,
    // where a negative char would print as a huge number and be cut off by the buffer.
    for (unsigned char c : s) {
        char buf[8];
        // Every byte is written as a backslash and three decimal digits, a tab as \009, so quotes,
        // line ends and non-ASCII bytes need no case of their own.
        std::snprintf(buf, sizeof buf, "\\%03u", c);
        out += buf;
    }
    return out + "\"";
}

class SdkRun : public TestSupport::TempDirTest {
protected:
    void SetUp() override { fs::create_directories(dir / "scripts"); }

    // Init.lua is `prelude` followed by one of tests/integration/scripts/sdk/.
    void Scripts(const std::string& prelude, const std::string& file) {
        // The prelude goes first because it sets the globals that the script body uses.
        std::string body =
            Engine::ReadWholeFile(TestSupport::SourcePath("tests/integration/scripts/sdk/" + file))
                .value_or("");
        // A failed ASSERT returns from this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_FALSE(body.empty());
        std::ofstream(dir / "scripts" / "Init.lua", std::ios::binary) << prelude << body;
    }
    // The answers must be valid UTF-8, because dump throws on other bytes. The file stays until it
    // is overwritten or removed, so later runs of the same test use it too.
    void SdkFile(const json& answers) { std::ofstream(dir / "sdk.json") << answers.dump(2); }

    TestSupport::ProcessResult Run(const std::string& platform, const std::string& contentUrl,
                                   std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"run",           "--editor",
                                         "--scripts",     (dir / "scripts").string(),
                                         "--data",        (dir / "data").string(),
                                         "--content-url", contentUrl,
                                         "--platform",    platform,
                                         "--fps",         "0",
                                         "--sdk-record",  (dir / "record.txt").string()};
        if (fs::exists(dir / "sdk.json")) {
            args.push_back("--sdk");
            args.push_back((dir / "sdk.json").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return TestSupport::RunVantra(args);
    }
    std::vector<json> Record() const {
        // A missing record file gives an empty list, just as a run without calls does. A line that
        // is not JSON throws and fails the test.
        std::vector<json> lines;
        std::ifstream in(dir / "record.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    std::string LogFiles() const {
        std::string all;
        // The files are joined in directory order, which is unspecified, so the result is good for
        // searching but not for checking the order of lines across files.
        if (fs::exists(dir / "data" / "Log"))
            for (auto& e : fs::directory_iterator(dir / "data" / "Log"))
                all += Engine::ReadWholeFile(e.path().string()).value_or("");
        return all;
    }
    // None of the secrets is in the output, the log files or the record.
    void ExpectNoneLeaked(const std::string& output, const std::vector<std::string>& secrets) {
        std::string log = LogFiles();
        std::string record = Engine::ReadWholeFile((dir / "record.txt").string()).value_or("");
        // Without this check an empty or missing log would pass every search below.
        EXPECT_FALSE(log.empty());
        // A secret passed in must not be empty, since find reports an empty string at position 0
        // and the check would fail.
        for (const auto& s : secrets) {
            EXPECT_EQ(output.find(s), std::string::npos) << "in stdout: " << s;
            EXPECT_EQ(log.find(s), std::string::npos) << "in the log file: " << s;
            EXPECT_EQ(record.find(s), std::string::npos) << "in the record: " << s;
        }
    }
};

// Runs with this address are still expected to end with exit code 0, so the SDK flows do not
// depend on a content server.
const char* const kNoServer = "http://127.0.0.1:9/";

}  // namespace

TEST_F(SdkRun, XiaoSevenLoginLogoutAndBothPayFormsReachTheActivityExactly) {
    // Tokens with separators, blanks, quotes, non-ASCII, and empty; each is answered after a delay.
    const std::vector<std::string> tokens = {"tk-7Q|a;b,c=d&e/f:g", "  tk-blank  inside  ", "",
                                             "tk-\"quoted\"\t\xe4\xbd\xa0"};
    const std::string status = "logout-status 9|x";
    // The list holds one answer per login call, in order: four tokens, each 0.3 seconds late, then
    // a cancel for the fifth call.
    json logins = json::array();
    for (const auto& t : tokens)
        logins.push_back({{"delay", 0.3}, {"messages", {{{"method", "OnLoginSuccess"}, {"argument", t}}}}});
    logins.push_back("cancel");
    // A single logout call is answered with two messages, the first without an argument and the
    // second with the status text.
    SdkFile({{"login", logins},
             {"ToLoginOut7",
              {{"messages",
                {{{"method", "OnXiao7Loginout"}}, {{"method", "LoginoutSuccess"}, {"argument", status}}}}}}});
    // The script gets the tokens as Lua literals while the device gets them as JSON. Comparing the
    // two in the script shows that no byte was lost on the way through the bridge. Lua allows the
    // comma after the last element.
    std::string prelude = "TOKENS = {";
    for (const auto& t : tokens) prelude += LuaString(t) + ", ";
    prelude += "}\nSTATUS = " + LuaString(status) + "\n";
    Scripts(prelude, "android.lua");

    auto r = Run("Android", kNoServer, {"--seconds", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (size_t i = 1; i <= tokens.size(); ++i)
        EXPECT_NE(r.output.find("login " + std::to_string(i) + " arrived whole"), std::string::npos)
            << r.output;
    EXPECT_NE(r.output.find(" ###  OnXiao7LoginCancell"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("cancelled login timed out"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xiao7 logout without arguments"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("logout status arrived whole"), std::string::npos) << r.output;
    // Five logins are recorded but only four results are logged, because the cancelled one
    // delivers none.
    EXPECT_EQ(Count(r.output, " ### login result"), tokens.size()) << r.output;
    EXPECT_NE(r.output.find("$$$ pay shopid"), std::string::npos) << r.output;

    std::vector<json> calls = Record();
    std::vector<std::string> methods;
    for (auto& c : calls) methods.push_back(c["method"]);
    // The list is compared before the size is asserted, so a mismatch shows the method names; the
    // assert then guards the fixed indices below.
    EXPECT_EQ(methods, (std::vector<std::string>{"login", "login", "login", "login", "login", "ToLoginOut7",
                                                 "pay", "pay", "RoleChange", "onBackPressed"}));
    ASSERT_EQ(calls.size(), 10u);
    // Both pay forms are recorded under the same method name and differ in their arguments: five
    // here, six in the next call.
    EXPECT_EQ(calls[6]["args"], json({"order-5", "http://127.0.0.1/pay notify", "6", "a gem pack", "ext|5"}));
    EXPECT_EQ(calls[7]["args"], json({"order-6", "http://127.0.0.1/pay", "30", "shop 42", "gems, 300", ""}));
    EXPECT_EQ(calls[8]["args"], json({"role 7;level 3"}));
    // A call without arguments is recorded as an empty array, which does not compare equal to
    // null.
    EXPECT_EQ(calls[0]["args"], json::array());
    // Each login was asked when the answer before it arrived, one delay later.
    EXPECT_GE(calls[1]["time"].get<double>() - calls[0]["time"].get<double>(), 0.3 - 1e-9);
    ExpectNoneLeaked(r.output, {tokens[0], tokens[1], tokens[3], status});
}

TEST_F(SdkRun, IosLoginAndPayAnswerThroughTheEmulatedSdkWithSuccessCancelAndDelays) {
    const std::string key = "gk-SECRET-4f1e9a";
    const std::string loginOk = "{\"token\":\"ios-tk-8d2c\",\"uid\":\"77\"}";
    const std::string loginCancel = "cancel|ios-tk-none";
    const std::string payOk = "pay-ok receipt-RC-5521";
    const std::string payCancel = "pay-cancel receipt-RC-none";
    // Builds one answer: a single message that is delivered after the given delay in seconds.
    auto says = [](const char* method, const std::string& argument, double delay) {
        return json{{"delay", delay}, {"messages", {{{"method", method}, {"argument", argument}}}}};
    };
    // ToInit gets no callback here, and the record below contains it only once. The two answers
    // each for ToLogin and ToPay are used in call order, success first and then cancel.
    SdkFile({{"ToInit", "none"},
             {"ToLogin", {says("OnLoginCallback", loginOk, 0.2), says("OnLoginCallback", loginCancel, 0)}},
             {"ToPay", {says("OnPayCallback", payOk, 1.0), says("OnPayCallback", payCancel, 1.0)}}});
    // PAY_DELAY repeats the 1.0 given to both ToPay answers above, so the two values have to be
    // changed together.
    Scripts("GAME_KEY = " + LuaString(key) + "\nLOGIN_OK = " + LuaString(loginOk) +
                "\nLOGIN_CANCEL = " + LuaString(loginCancel) + "\nPAY_OK = " + LuaString(payOk) +
                "\nPAY_CANCEL = " + LuaString(payCancel) + "\nPAY_DELAY = 1.0\n",
            "ios.lua");

    auto r = Run("iOS", kNoServer, {"--seconds", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("ios pay cancelled after its delay"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ios sdk flow done"), std::string::npos) << r.output;

    std::vector<json> calls = Record();
    std::vector<std::string> methods;
    for (auto& c : calls) methods.push_back(c["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"ToInit", "ToSetScreenOrientation", "ToLogin", "ToLogin",
                                                 "ToPay", "ToPay", "ToCheckIp", "ToLogout"}));
    ASSERT_EQ(calls.size(), 8u);
    // The game key is recorded as its length only.
    EXPECT_EQ(calls[0]["args"], json({"Demo Game", key.size(), "1001", "cp 7", "pub 9"}));
    EXPECT_EQ(calls[4]["args"],
              json({"order-1", "info|1", "gem.60", "60 gems", "6", "http://127.0.0.1/callback"}));
    // For the payloads only their distinctive parts are searched, so a log line that prints just a
    // token or a receipt number is caught as well.
    ExpectNoneLeaked(r.output, {key, "ios-tk-8d2c", "ios-tk-none", "RC-5521", "RC-none"});
}

TEST_F(SdkRun, IosSdkCallsOnAndroidDoNothingAndXiaoSevenOffAndroidHasNoActivity) {
    // The globals are placeholders, as no SDK answer is expected to arrive on this platform.
    Scripts("GAME_KEY = 'k'\nLOGIN_OK, LOGIN_CANCEL, PAY_OK, PAY_CANCEL, PAY_DELAY = '', '', '', '', 0\n",
            "ios.lua");
    auto onAndroid = Run("Android", kNoServer, {"--frames", "40"});
    EXPECT_EQ(onAndroid.exitCode, 0) << onAndroid.output;
    // The script reports its own failed comparisons with this text, so its absence matters as much
    // as the exit code.
    EXPECT_EQ(onAndroid.output.find("sdk check failed"), std::string::npos) << onAndroid.output;
    EXPECT_TRUE(Record().empty());

    // Writing Init.lua again replaces the first script; the second run shares the data folder and
    // the record path with the first.
    Scripts("TOKENS = {'x'}\nSTATUS = 'y'\n", "android.lua");
    auto onWindows = Run("Windows", kNoServer, {"--frames", "40"});
    EXPECT_EQ(onWindows.exitCode, 0) << onWindows.output;
    EXPECT_NE(onWindows.output.find("Xiao7Controller: no current activity"), std::string::npos)
        << onWindows.output;
    // The login line is logged even without an activity, so the call does reach the bridge, and
    // the empty record shows that it went no further.
    EXPECT_NE(onWindows.output.find("$$$ login"), std::string::npos) << onWindows.output;
    EXPECT_TRUE(Record().empty());
}

TEST_F(SdkRun, ASecondInitCallbackDoesNothing) {
    // The handler counts on a server thread while the test reads the value, hence the atomic. It
    // is declared before the server and so outlives the handler that refers to it.
    std::atomic<int> discoveries{0};
    httplib::Server server;
    server.Get("/ServerPath/ensaro_3.txt", [&](const httplib::Request&, httplib::Response& res) {
        ++discoveries;
        res.set_content("2;127.0.0.1;0", "text/plain");
    });
    // Each connection serves one request and is then closed, so no idle connection keeps a server
    // thread busy.
    server.set_keep_alive_max_count(1);
    // Serving begins here, after the route is registered. Being declared after the server, this
    // object is destroyed first.
    TestSupport::LoopbackServing serving(server);
    const std::string key = "gk-INIT-c0ffee";
    Scripts("GAME_KEY = " + LuaString(key) + "\n", "ios_init.lua");

    auto r = Run("iOS", serving.Url("/"), {"--seconds", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The start-up discovery, then one for the first answer; the second answer adds nothing.
    EXPECT_EQ(Count(r.output, "ios scripts started"), 2u) << r.output;
    EXPECT_EQ(Count(r.output, "ios OnInitCallback()"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "InitServer()  获取CDN"), 2u) << r.output;
    EXPECT_EQ(discoveries.load(), 2);
    std::vector<json> calls = Record();
    // The two calls match the two script starts counted above; a third would mean that the second
    // answer had started the scripts again. The second call again carries the key's length, 14, in
    // place of the key.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["args"][1], key.size());
    ExpectNoneLeaked(r.output, {key});
}

TEST_F(SdkRun, AnUnusableSdkFileIsExitCodeTwo) {
    Scripts("TOKENS = {}\nSTATUS = ''\n", "android.lua");
    // Each text is wrong in its own way: broken JSON, an array at the top, an unknown call name,
    // an unknown answer word, an empty list, a negative delay, and a message without a method.
    for (const char* text :
         {"{", "[]", "{\"logn\": \"success\"}", "{\"login\": \"maybe\"}", "{\"login\": []}",
          "{\"login\": {\"delay\": -1}}", "{\"pay\": {\"messages\": [{\"argument\": \"x\"}]}}"}) {
        // The text is written directly, since SdkFile can only produce valid JSON. The temporary
        // stream closes at the end of this statement, so the file is complete before the run reads
        // it.
        std::ofstream(dir / "sdk.json") << text;
        auto r = Run("Android", kNoServer, {"--frames", "5"});
        EXPECT_EQ(r.exitCode, 2) << text << "\n" << r.output;
    }
    // With the file gone Run adds no --sdk of its own, and the missing path is the only one
    // passed.
    fs::remove(dir / "sdk.json");
    auto r = Run("Android", kNoServer, {"--frames", "5", "--sdk", (dir / "missing.json").string()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

TEST_F(SdkRun, TheDemoPlaysAfterItsSdkLoginOrAfterTheLoginTimesOut) {
    // The demo brings its own scripts folder, so this bypasses Run, but it keeps the same data and
    // record paths, on which ExpectNoneLeaked relies.
    auto demo = [&](const json& answers) {
        SdkFile(answers);
        return TestSupport::RunVantra(
            {"run", "--editor", "--scripts", TestSupport::SourcePath("demo/scripts"), "--data",
             (dir / "data").string(), "--content-url", kNoServer, "--fps", "0", "--seconds", "7", "--sdk",
             (dir / "sdk.json").string(), "--sdk-record", (dir / "record.txt").string()});
    };
    // The token is 16 bytes long, the number expected in the demo's line; a token of another
    // length needs that text changed too.
    const std::string token = "demo-tk-91ab|x y";
    auto ok = demo({{"login", {{"messages", {{{"method", "OnLoginSuccess"}, {"argument", token}}}}}}});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("demo: logged in through the SDK (a token of 16 bytes)"), std::string::npos)
        << ok.output;
    EXPECT_NE(ok.output.find("demo: scripts 1.0"), std::string::npos) << ok.output;
    ExpectNoneLeaked(ok.output, {token});

    // A cancelled login reaches no script: the demo stops waiting after its time-out and plays on.
    auto cancelled = demo({{"login", "cancel"}});
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.output;
    EXPECT_NE(cancelled.output.find(" ###  OnXiao7LoginCancell"), std::string::npos) << cancelled.output;
    EXPECT_NE(cancelled.output.find("demo: the SDK login timed out; playing without it"), std::string::npos)
        << cancelled.output;
    // The demo's start line has to come after the time-out line, which shows that it waited for
    // the login before it played on.
    EXPECT_LT(cancelled.output.find("timed out"), cancelled.output.find("demo: scripts 1.0"))
        << cancelled.output;
    EXPECT_EQ(cancelled.output.find("logged in through the SDK"), std::string::npos) << cancelled.output;
}
