// `vantra gameserver` as a process: bad flag values are a one-line error with exit code 2, and SIGTERM
// stops it within a second whatever its peers are doing.
#include <gtest/gtest.h>
#include <signal.h>

#include "game.pb.h"
#include "integration/ServerProcess.h"
#include "integration/Subprocess.h"
#include "net/Support.h"

using namespace NetTest;
namespace demo = vantra::demo;

// Covers the server's command line and its shutdown by running it as a child process and reading
// its log lines and exit code. The flag cases are rows of data: one parameterized test appends
// each row's arguments to a common command and checks the refusal. The process tests let the
// system pick the ports, read them back from the log, and then signal the server and wait for its
// exit.
struct BadFlag {
    std::string name;
    std::vector<std::string> args;
    std::string flag;  // the flag the error names
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in failure
// messages instead of a byte dump.
void PrintTo(const BadFlag& c, std::ostream* os) {
    *os << c.name;
}

class GameServerFlags : public testing::TestWithParam<BadFlag> {};

TEST_P(GameServerFlags, ABadValueIsOneLineAndExitCode2) {
    // The time limit comes first so that a server that accepts a bad value by mistake still has an
    // end set; SecondsHuge passes the flag a second time.
    std::vector<std::string> args{"gameserver", "--seconds", "5"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    auto result = TestSupport::RunVantra(args, 20);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    ASSERT_FALSE(result.output.empty());
    // The first line break must also be the last character. Empty output has to be ruled out
    // beforehand: find would give npos and size() - 1 would wrap to the same value, so the check
    // would pass.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;  // one line
    EXPECT_NE(result.output.find(GetParam().flag), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("listening"), std::string::npos) << result.output;
}

// Rows about other flags pass port 0, so a port already in use can't be the cause of their error.
// The lambda turns each name into part of the test's name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Values, GameServerFlags,
    testing::Values(BadFlag{"PortAbove65535", {"--port", "70000"}, "--port"},
                    BadFlag{"NegativePort", {"--port", "-1"}, "--port"},
                    BadFlag{"PortNotANumber", {"--port", "ninety"}, "--port"},
                    BadFlag{"HttpPortAbove65535", {"--port", "0", "--http-port", "70000"}, "--http-port"},
                    BadFlag{"HostName", {"--port", "0", "--host", "localhost"}, "--host"},
                    BadFlag{"HostNotAnAddress", {"--port", "0", "--host", "1.2.3.4.5"}, "--host"},
                    BadFlag{"EmptyHost", {"--port", "0", "--host", ""}, "--host"},
                    BadFlag{"IdleTimeoutNegative", {"--port", "0", "--idle-timeout", "-1"}, "--idle-timeout"},
                    BadFlag{"IdleTimeoutNaN", {"--port", "0", "--idle-timeout", "nan"}, "--idle-timeout"},
                    BadFlag{
                        "PushSecondsInfinite", {"--port", "0", "--push-seconds", "inf"}, "--push-seconds"},
                    BadFlag{"SecondsHuge", {"--port", "0", "--seconds", "1e300"}, "--seconds"}),
    [](const testing::TestParamInfo<BadFlag>& info) { return info.param.name; });

TEST(GameServerProcess, ListensOnAnIPv6AddressAndNamesItInBrackets) {
    TestSupport::ServerProcess server({"gameserver", "--port", "0", "--host", "::1", "--seconds", "5"});
    EXPECT_NE(server.WaitForLine("listening on [::1]:", 10s), "");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5s), 0);
}

namespace {
// The echo message is serialized into the envelope's body, and the envelope is then framed for the
// wire.
Net::Bytes EchoFrame(size_t payload) {
    demo::Echo echo;
    echo.set_payload(std::string(payload, 'x'));
    demo::Envelope e;
    e.set_id(demo::ECHO);
    e.set_body(echo.SerializeAsString());
    return Frame(Text(e.SerializeAsString()));
}
}  // namespace

TEST(GameServerProcess, SigtermStopsItWithinASecondWhateverItsPeersDo) {
    TestSupport::ServerProcess server({"gameserver", "--port", "0", "--push-seconds", "0.05"});
    auto port = static_cast<uint16_t>(server.PortFrom("listening on "));
    auto httpPort = static_cast<uint16_t>(server.PortFrom("http listening on "));
    ASSERT_GT(port, 0);
    ASSERT_GT(httpPort, 0);
    Peer silent = Peer::Connect(port);
    Peer unread = Peer::Connect(port);  // sends requests, reads no reply
    // 64 requests of 16 KiB ask for 1 MiB of echoes that this peer never collects.
    for (int i = 0; i < 64; ++i) unread.Write(EchoFrame(16 * 1024));
    Peer drip = Peer::Connect(httpPort);  // a head that never ends
    drip.Write(Text("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    Peer body = Peer::Connect(httpPort);  // a body that never ends
    body.Write(Text("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\npart of it"));
    Peer kept = Peer::Connect(httpPort);  // a kept-alive connection between requests
    kept.Write(Text("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
    // Both log lines must appear before the signal, or the server might be stopped before it has
    // taken up the peers' requests.
    ASSERT_NE(server.WaitForLine("http POST \"/login\"", 10s), "");
    ASSERT_NE(server.WaitForLine("recv #2 ECHO", 10s), "");
    std::this_thread::sleep_for(200ms);
    auto start = Clock::now();
    server.Signal(SIGTERM);
    // Waiting up to 5 s, well beyond the 1 s allowed, lets a slow stop be reported with its
    // measured time.
    int code = server.WaitForExit(5s);
    auto took = Clock::now() - start;
    EXPECT_EQ(code, 0) << server.Output();
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}
