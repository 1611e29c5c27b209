// Scripts in editor mode drive the game session against the demo game server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "app/gameserver/GameServer.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/LuaTestSupport.h"
#include "net/Support.h"
#include "net/session/GameSession.h"
#include "net/session/GameSessionApi.h"
#include "shell/Provider.h"

using LuaTest::Eval;
using namespace NetTest;

namespace {
// Stands in for the entry component: forwards every frame to "_G.Update".
struct Forwarder : Engine::Component {
    std::string TypeName() const override { return "Forwarder"; }
    // Forwarder is a component in the fixture's world, so the script's Update runs only while
    // RunFramesUntil steps that world.
    void Update() override { LuaCaller::Instance().CallGameUpdate(); }
};

// The demo game server with its loop on a thread of its own; stopping it closes every connection.
class DemoServer {
public:
    // Listen runs on the constructing thread before the loop thread starts, so the ports can be
    // read as soon as the object exists. The thread is started in the body, when all the members
    // it uses have been built.
    DemoServer()
        : _server(std::in_place, App::GameServerOptions{"127.0.0.1", 0, -1, 0}, [](const std::string&) {}) {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // Listen is recorded and construction goes on.
        std::string error;
        EXPECT_TRUE(_server->Listen(error)) << error;
        _loop = std::thread([this] { _server->Run(_stop); });
    }
    // Destroying a thread that is still joinable ends the process, so the destructor has to go
    // through Stop as well.
    ~DemoServer() { Stop(); }
    // The order matters: the flag ends Run, the join waits for it, and only then is the server
    // destroyed, so the loop never runs on a dead object. A second call does nothing more, which
    // lets a test stop the server early and leave the destructor to call Stop again.
    void Stop() {
        _stop.store(true);
        if (_loop.joinable()) _loop.join();
        _server.reset();
    }
    // Each call made while the server exists refreshes the stored port. After Stop the last value
    // read is returned, or 0 if none was read before.
    uint16_t Port() const { return _port = _server ? _server->Port() : _port; }
    // Dereferences the optional, so it may be called only before Stop.
    int HttpPort() const { return _server->HttpPort(); }

private:
    // Optional so that Stop can destroy the server while this object lives on.
    std::optional<App::GameServer> _server;
    // Written by the test's thread while the loop thread runs with it, hence atomic.
    std::atomic<bool> _stop{false};
    std::thread _loop;
    mutable uint16_t _port = 0;
};

class SessionScripts : public ::testing::Test {
protected:
    // The forwarder is in place before Begin loads a script, and no frame runs until a test asks
    // for one.
    void SetUp() override {
        auto& root = Engine::GameObject::Create("ScriptRoot");
        root.AddComponent<Forwarder>();
        Provider::Provide(&root, nullptr, nullptr, nullptr, nullptr);
    }
    // Undoes the process-wide settings so that they do not leak into the next test. The state is
    // still null if a test ended before Begin.
    void TearDown() override {
        if (state) state->Dispose();
        Lua::DisableEditorScripts();
        Provider::Clear();
        Engine::Application::ResetQuit();
    }
    // Binds a state with the given globals, runs the folder's Init.lua through LuaCaller, then Start.
    void Begin(const std::string& folder, const std::string& globals) {
        // The folder has to be set before Init looks for Init.lua in it.
        Lua::EnableEditorScripts(folder);
        state = LuaTest::BoundState({Lua::Api::RegisterNet});
        // The globals run before Init.lua, so the script and its Start can already use them, such
        // as a port number or a preloaded module.
        state->DoString(globals);
        LuaCaller::Instance().Init(state);
        LuaCaller::Instance().CallGameStart();
    }
    std::string Phase() { return Eval(*state, "return phase"); }
    // The script appends each state it is told of, so the text keeps their order: states 1 and
    // then 3 give "1,3", and an empty table gives an empty text.
    std::string States() { return Eval(*state, "return table.concat(states, ',')"); }
    // Steps the world between checks of `done`, passing 0.016 as the time step, and hands back
    // PumpUntil's verdict, so callers must check it.
    bool RunFramesUntil(const std::function<bool()>& done) {
        return PumpUntil(done, [&] { world.Step(0.016); });
    }

    // Members are destroyed in reverse order, so the capture outlives the world and the fixture's
    // hold on the state.
    LuaTest::LogCapture log;
    Engine::World world;
    std::shared_ptr<Lua::LuaState> state;
};
}  // namespace

TEST_F(SessionScripts, EchoOverTcpReplyOverHttpThenStateThreeWhenTheServerGoesAway) {
    DemoServer server;
    // Read while the server is running, since HttpPort is not available after Stop.
    std::string http = "http://127.0.0.1:" + std::to_string(server.HttpPort());
    // The session-flow script `vantra run --editor` runs too, its "config" module given here.
    Begin(std::string(VANTRA_SOURCE_DIR) + "/tests/support/scripts/session",
          "package.preload.config = function() return { port = " + std::to_string(server.Port()) +
              ", http = '" + http + "', descriptors = '" + VANTRA_BINARY_DIR +
              "/src/app/gameproto/game.desc' } end");
    // The script sets this phase itself. The server has to stay up until then, because stopping it
    // closes the connection the script is using.
    ASSERT_TRUE(RunFramesUntil([&] { return Phase() == "server may go"; })) << Phase();
    EXPECT_EQ(States(), "1");
    // Returns once the server is destroyed. The script learns of the loss in the frames that
    // follow.
    server.Stop();
    ASSERT_TRUE(RunFramesUntil([&] { return Phase() == "done"; })) << Phase();
    EXPECT_EQ(States(), "1,3");
    EXPECT_EQ(Engine::Application::QuitRequested(), 0);
}

TEST_F(SessionScripts, ALoginFromInsideTheStateCallbackReplacesTheClientBeingPumped) {
    DemoServer server;
    LuaTest::TempDir scripts;
    // The first login goes to a port that refuses it. State 2 is then reported from within
    // GameSession's Update, and the callback logs in again before that Update has returned.
    scripts.Write("Init.lua",
                  "states = {}\n"
                  "function Start() GameSession.Instance:Login('127.0.0.1', REFUSING, 'a', 'b') end\n"
                  "function OnSessionStateChanged(s)\n"
                  "  states[#states + 1] = s\n"
                  "  if s == 2 then GameSession.Instance:Login('127.0.0.1', SERVER_PORT, 'a', 'b') end\n"
                  "end\n"
                  "function Update() GameSession.Instance:Update() end\n");
    Begin(scripts.path.string(), "REFUSING = " + std::to_string(RefusingPort()) +
                                     "\nSERVER_PORT = " + std::to_string(server.Port()));
    // 2 is the refused connect and 1 the second login. The whole list is compared, so a further
    // event from the replaced client would show as an extra entry.
    ASSERT_TRUE(RunFramesUntil([&] { return States() == "2,1"; })) << States();
    EXPECT_EQ(Eval(*state, "return GameSession.Instance:IsConnected()"), "true");
}

TEST_F(SessionScripts, AConnectionEndedByARefusedFrameReachesTheScriptAsStateThree) {
    Listener listener;
    LuaTest::TempDir scripts;
    scripts.Write("Init.lua",
                  "states = {}\n"
                  "function Start() GameSession.Instance:Login('127.0.0.1', PORT, 'a', 'b') end\n"
                  "function OnSessionStateChanged(s) states[#states + 1] = s end\n"
                  "function Update() GameSession.Instance:Update() end\n");
    Begin(scripts.path.string(), "PORT = " + std::to_string(listener.Port()));
    // Start has already begun the login inside Begin, so the connection can be accepted before the
    // first frame.
    Peer peer = listener.Accept();
    ASSERT_TRUE(RunFramesUntil([&] { return States() == "1"; })) << States();
    // The first four bytes are a big-endian length, here 2147483647, followed by one body byte.
    // The peer stays open, so state 3 has to come from the session refusing the frame.
    peer.Write(Net::Bytes{0x7f, 0xff, 0xff, 0xff, 0});  // far above the frame limit
    ASSERT_TRUE(RunFramesUntil([&] { return States() == "1,3"; })) << States();
    EXPECT_EQ(Eval(*state, "return GameSession.Instance:IsConnected()"), "false");
}

TEST_F(SessionScripts, ScriptsSeeTheSessionMembersAndItsArgumentErrors) {
    LuaTest::TempDir scripts;
    // With an empty script there is no login and no Update, so the checks below see a session that
    // has not been used.
    scripts.Write("Init.lua", "");
    Begin(scripts.path.string(), "");
    EXPECT_EQ(
        Eval(*state,
             "local s = GameSession.Instance\n"
             "s.Ip = '10.0.0.1'; s.Port = 77; s.Username = 'u'; s.Password = 'p'; s.ServerName = 'north'\n"
             "return s.Ip .. ' ' .. s.Port .. ' ' .. s.Username .. s.Password .. ' ' .. s.ServerName .. ' ' "
             "..\n"
             "  tostring(s:IsConnected()) .. ' ' .. tostring(s:IsConnecting()) .. ' ' .. "
             "s:GetProtocols().Count"),
        "10.0.0.1 77 up north false false 0");
    // Lua reads the escape as a zero byte between the two letters. A length of 3 shows that the
    // data is not cut at the zero.
    EXPECT_EQ(Eval(*state, "local p = CS2LuaProtocol.New(2, 'a\\0b') return p.Id .. ' ' .. #p.Data"), "2 3");
    EXPECT_NE(LuaTest::ErrorOf(*state, "CS2LuaProtocol.New('x')")
                  .find("invalid arguments to ctor method: CS2LuaProtocol.New"),
              std::string::npos);
    EXPECT_NE(LuaTest::ErrorOf(*state, "GameSession.Instance:Send('a', 'b')")
                  .find("invalid arguments to method: GameSession.Send"),
              std::string::npos);
    // The arguments have the right types here, so the error concerns the address and not the call.
    EXPECT_NE(LuaTest::ErrorOf(*state, "GameSession.Instance:Login('not an address', 1, 'a', 'b')")
                  .find("An invalid IP address was specified."),
              std::string::npos);
}
