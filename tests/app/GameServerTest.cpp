// The demo game server over loopback: logins, echo, chat to everyone, timed pushes, the HTTP endpoint, logs.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <mutex>

#include "app/Commands.h"
#include "app/gameserver/GameServer.h"
#include "app/gameserver/logic/HttpSessions.h"
#include "app/gameserver/logic/LogText.h"
#include "game.pb.h"
#include "net/Support.h"
#include "net/https/ClientNode.h"

using namespace NetTest;
using Net::Bytes;
namespace demo = vantra::demo;

namespace {
// The server with its loop on a thread of its own, as `vantra gameserver` runs it.
class RunningServer {
public:
    // Port 0 lets the system pick a free port, so tests can run side by side and must ask Port()
    // or HttpUrl() for the real one. The log callback can run on the loop's thread while a test
    // reads the lines, hence the lock.
    explicit RunningServer(double pushSeconds = 0)
        : _server(App::GameServerOptions{"127.0.0.1", 0, -1, pushSeconds}, [this](const std::string& line) {
              std::lock_guard lock(_lock);
              _lines.push_back(line);
          }) {
        std::string error;
        _started = _server.Listen(error);
        EXPECT_TRUE(_started) << error;
        // The loop starts only on a listening server; otherwise the thread stays empty and the
        // destructor has nothing to join.
        if (_started) _loop = std::thread([this] { _server.Run(_stop); });
    }
    ~RunningServer() {
        // The flag must be set before the join, which would otherwise wait for a loop that has no
        // reason to end.
        _stop.store(true);
        if (_loop.joinable()) _loop.join();
    }
    uint16_t Port() const { return _server.Port(); }
    std::string HttpUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_server.HttpPort()) + path;
    }
    // Returns a copy made under the lock, so callers can walk the lines while the server goes on
    // adding to its own.
    std::vector<std::string> Lines() {
        std::lock_guard lock(_lock);
        return _lines;
    }
    bool HasLine(const std::string& part) {
        for (const auto& line : Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    bool WaitForLine(const std::string& part) {
        // A client can see its reply before the server thread has logged the message, so a test
        // waits for the last line it needs and may then use HasLine for earlier ones.
        return PumpUntil([&] { return HasLine(part); }, [] {});
    }

private:
    // The lock and the lines are declared before the server because its log callback uses them;
    // destruction runs in reverse, so they outlast it.
    std::mutex _lock;
    std::vector<std::string> _lines;
    App::GameServer _server;
    bool _started = false;
    std::atomic<bool> _stop{false};
    std::thread _loop;
};

// The message is serialized twice over: first on its own, then as the bytes field of the envelope.
// The length framing is left to the caller.
Bytes EnvelopeBytes(demo::MessageId id, const google::protobuf::MessageLite& body, uint32_t sequence) {
    demo::Envelope e;
    e.set_id(id);
    e.set_sequence(sequence);
    e.set_body(body.SerializeAsString());
    std::string s = e.SerializeAsString();
    return Bytes(s.begin(), s.end());
}

struct Player {
    explicit Player(uint16_t port) : peer(Peer::Connect(port)) {}
    void Send(demo::MessageId id, const google::protobuf::MessageLite& body, uint32_t sequence = 0) {
        peer.Write(Frame(EnvelopeBytes(id, body, sequence)));
    }
    // The next envelope of this kind, skipping others (pushes arrive at any time).
    std::optional<demo::Envelope> Next(demo::MessageId id) {
        // The bound keeps a steady stream of pushes from holding the loop for ever. Envelopes of
        // other kinds are read and dropped, so a test must ask for kinds in the order they arrive.
        for (int i = 0; i < 100; ++i) {
            auto body = peer.ReadFrame();
            if (!body) return std::nullopt;
            demo::Envelope e;
            if (!e.ParseFromArray(body->data(), static_cast<int>(body->size()))) return std::nullopt;
            if (e.id() == id) return e;
        }
        return std::nullopt;
    }
    demo::LoginReply Login(const std::string& name, const std::string& password = "secret") {
        demo::LoginRequest request;
        request.set_username(name);
        request.set_password(password);
        Send(demo::LOGIN_REQUEST, request, 1);
        demo::LoginReply reply;
        auto e = Next(demo::LOGIN_REPLY);
        // Without a reply the message keeps its defaults, where ok() is false, so a silent server
        // shows up as a failed login.
        if (e) reply.ParseFromString(e->body());
        return reply;
    }
    Peer peer;
};

template <class T>
T BodyOf(const demo::Envelope& e) {
    T message;
    EXPECT_TRUE(message.ParseFromString(e.body()));
    return message;
}
}  // namespace

TEST(GameServer, LogsInPlayersAndEchoesTheEnvelopeUnchanged) {
    RunningServer server;
    Player alice(server.Port());
    auto reply = alice.Login("alice", "hunter2");
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.player_id(), 1u);
    demo::Echo echo;
    // The explicit length of 6 keeps the leading zero byte; taken as a plain C string the payload
    // would be empty.
    echo.set_payload(std::string("\0\1ping", 6));
    Bytes sent = EnvelopeBytes(demo::ECHO, echo, 42);
    alice.peer.Write(Frame(sent));
    auto back = alice.peer.ReadFrame();
    ASSERT_TRUE(back);
    // Compares the serialized bytes, so the sequence 42 and the payload must both return exactly
    // as sent.
    EXPECT_EQ(*back, sent);
    // ECHO is the last thing this client sent, so once its line is there, those for the connection
    // and the login are too.
    ASSERT_TRUE(server.WaitForLine("recv #1 ECHO"));
    EXPECT_TRUE(server.HasLine("connect #1 127.0.0.1:"));
    EXPECT_TRUE(server.HasLine("recv #1 LOGIN_REQUEST"));
    for (const auto& line : server.Lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(GameServer, BroadcastsChatToEveryLoggedInPlayer) {
    RunningServer server;
    // The guest never logs in: it is left out of the count of 2 players in the log and is refused
    // when it tries to chat.
    Player alice(server.Port()), bob(server.Port()), guest(server.Port());
    ASSERT_TRUE(alice.Login("alice").ok());
    ASSERT_TRUE(bob.Login("bob").ok());
    demo::ChatSend chat;
    chat.set_text("hello\nall");
    alice.Send(demo::CHAT_SEND, chat);
    // The sender is among the receivers, so alice gets her own line back as well.
    for (Player* p : {&alice, &bob}) {
        auto e = p->Next(demo::CHAT_MESSAGE);
        ASSERT_TRUE(e);
        auto message = BodyOf<demo::ChatMessage>(*e);
        EXPECT_EQ(message.from_name(), "alice");
        EXPECT_EQ(message.text(), "hello\nall");
    }
    ASSERT_TRUE(server.WaitForLine("CHAT_SEND"));
    EXPECT_TRUE(server.HasLine("text=\"hello\\x0aall\" to 2 players"));  // one line, whatever was sent
    guest.Send(demo::CHAT_SEND, chat, 9);
    auto refused = guest.Next(demo::ERROR_REPLY);
    ASSERT_TRUE(refused);
    // The error carries the sequence of the request it refuses, which lets a client match the two.
    EXPECT_EQ(refused->sequence(), 9u);
    EXPECT_EQ(BodyOf<demo::ErrorReply>(*refused).request(), demo::CHAT_SEND);
}

TEST(GameServer, PushesOnItsTimerToLoggedInPlayers) {
    // A push every 0.05 s brings two of them quickly; the other tests leave the interval at 0.
    RunningServer server(0.05);
    Player alice(server.Port());
    ASSERT_TRUE(alice.Login("alice").ok());
    auto first = alice.Next(demo::SERVER_PUSH);
    auto second = alice.Next(demo::SERVER_PUSH);
    ASSERT_TRUE(first && second);
    auto a = BodyOf<demo::ServerPush>(*first), b = BodyOf<demo::ServerPush>(*second);
    // The count grows from one push to the next, so the two envelopes cannot be the same push read
    // twice.
    EXPECT_LT(a.count(), b.count());
    EXPECT_EQ(b.online(), 1u);
    EXPECT_TRUE(server.HasLine(" to 1 players"));
}

struct LoginCase {
    std::string name;
    bool ok;
};

// GoogleTest finds this by the argument's type and uses it to describe a case. Quoting keeps a
// name with a newline on one line of the output.
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << App::Game::Quoted(c.name) << (c.ok ? " ok" : " refused");
}

class GameServerLogin : public testing::TestWithParam<LoginCase> {};

TEST_P(GameServerLogin, TakesOnlyPrintableNamesOfUpTo32Bytes) {
    RunningServer server;
    Player player(server.Port());
    EXPECT_EQ(player.Login(GetParam().name).ok(), GetParam().ok);
}

// The limit counts bytes, not characters: 32 pass and 33 do not, and the Chinese name is three
// characters of three bytes each, 9 in all. Bytes outside ASCII are accepted, but a newline or an
// empty name is not.
INSTANTIATE_TEST_SUITE_P(Names, GameServerLogin,
                         testing::Values(LoginCase{"bob", true}, LoginCase{"", false},
                                         LoginCase{std::string(32, 'x'), true},
                                         LoginCase{std::string(33, 'x'), false},
                                         LoginCase{"bad\nname", false}, LoginCase{"玩家一", true}));

TEST(GameServer, AnswersBytesThatAreNoEnvelopeWithAnErrorAndKeepsTheConnection) {
    RunningServer server;
    Player player(server.Port());
    // The frame itself is well formed and only its content is bad: three bytes that each announce
    // another one and then stop. The stream stays in step, so the login afterwards can still be
    // read.
    player.peer.Write(Frame(Bytes{0xff, 0xff, 0xff}));
    auto error = player.Next(demo::ERROR_REPLY);
    ASSERT_TRUE(error);
    EXPECT_EQ(BodyOf<demo::ErrorReply>(*error).message(), "not an Envelope");
    EXPECT_TRUE(player.Login("still").ok());
}

TEST(GameServer, LogsEachConnectionAndItsEnd) {
    RunningServer server;
    {
        // The inner block destroys the player and closes its socket, which is the event the server
        // has to log.
        Player player(server.Port());
        ASSERT_TRUE(player.Login("brief").ok());
    }
    ASSERT_TRUE(server.WaitForLine("close #1 player 1"));
}

TEST(GameServer, HttpEndpointKeepsASessionByCookie) {
    RunningServer server;
    Net::Https::GameClient client("127.0.0.1", 0);
    client.Init();
    std::vector<std::string> replies;
    client.OnReceiveMessageEvent.Add(
        [&](Net::Https::Node&, Net::RawMessage& m) { replies.emplace_back(m.Data.begin(), m.Data.end()); });
    auto post = [&](const std::string& path, const std::string& body) {
        Bytes bytes(body.begin(), body.end());
        client.Send(server.HttpUrl(path), &bytes, true);
        // Runs after each post so that its reply is handled before the next request, which keeps
        // the replies in order.
        client.Update();
    };
    post("/session", "");  // no session yet: 401, nothing delivered
    post("/login", "{\"user\":\"alice\"}");
    post("/session", "");
    post("/echo", "raw\x01");
    post("/session", "");
    post("/nowhere", "");
    // Six posts give four replies, since the 401 and the 404 are not delivered. The echo counts as
    // the session's third request although its body shows no number, so the last reply says 4.
    EXPECT_EQ(replies,
              (std::vector<std::string>{"{\"session\":1,\"requests\":1}", "{\"session\":1,\"requests\":2}",
                                        "raw\x01", "{\"session\":1,\"requests\":4}"}));
    // The body {"user":"alice"} is 16 bytes long; the log gives its size and not its text.
    EXPECT_TRUE(server.HasLine("http POST \"/login\" 16 bytes 200 session #1 new"));
    EXPECT_TRUE(server.HasLine("http POST \"/nowhere\" 0 bytes 404"));
    for (const auto& cookie : client.GetNetwork().Cookies()->Cookies()) {
        // The value is the last tab-separated field. If there were no tab, npos + 1 wraps to 0 and
        // the whole text would be searched for.
        auto token = cookie.substr(cookie.rfind('\t') + 1);
        for (const auto& line : server.Lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST(GameServerSessions, FindsTheSessionCookieAmongOthers) {
    using App::Game::FindCookie;
    EXPECT_EQ(FindCookie("a=1; vantra_session=xyz; b=2", "vantra_session"), "xyz");
    // Quotes around a value are removed, and the name has to match as a whole, so
    // my_vantra_session does not count.
    EXPECT_EQ(FindCookie("vantra_session=\"q\"", "vantra_session"), "q");
    EXPECT_EQ(FindCookie("my_vantra_session=1", "vantra_session"), std::nullopt);
    EXPECT_EQ(FindCookie("", "vantra_session"), std::nullopt);
}

TEST(GameServerCommand, PrintsTheChosenPortsWhenAskedForAFreeOne) {
    CLI::App cli;
    App::Action selected;
    App::AddGameServerCommand(cli, selected);
    // The 0.2 seconds make the command end by itself, so the call below returns without a signal.
    const char* argv[] = {"vantra", "gameserver", "--port", "0", "--seconds", "0.2"};
    cli.parse(6, const_cast<char**>(argv));
    // Parsing only stores the chosen action; nothing listens until it is called.
    ASSERT_TRUE(selected);
    testing::internal::CaptureStdout();
    int code = selected();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("listening on 127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("\nhttp listening on 127.0.0.1:"), std::string::npos) << out;
    // Port 0 followed by a newline would mean that the requested port was printed instead of the
    // one in use. The HTTP line contains the same words, so this covers both.
    EXPECT_EQ(out.find("listening on 127.0.0.1:0\n"), std::string::npos) << out;
}
