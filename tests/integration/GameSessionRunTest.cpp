// `vantra run --editor` with scripts that drive GameSession against the demo game server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "app/gameserver/GameServer.h"
#include "integration/Subprocess.h"

namespace fs = std::filesystem;

// Plays one script-driven session from connect to server loss, across two threads and a child
// process. The game server loops on one thread and another blocks on the `vantra` process, while
// the test thread polls an echo count fed by the server's log callback. At the second echo it
// tears the server down under the running client, then judges the session from the client's output
// alone.
TEST(GameSessionRun, EchoThenHttpThenStateThreeWhenTheServerGoesAway) {
    // Guards readyEchoes, which the log callback raises while the test thread polls it.
    std::mutex lock;
    int readyEchoes = 0;
    // Held in an optional so that the server can be destroyed mid-test, while the client still
    // runs.
    std::optional<App::GameServer> server(std::in_place, App::GameServerOptions{"127.0.0.1", 0, -1, 0},
                                          [&](const std::string& line) {
                                              std::lock_guard g(lock);
                                              if (line.find("ECHO") != std::string::npos) ++readyEchoes;
                                          });
    std::string error;
    // This fatal check stands before the threads start: returning past a joinable std::thread
    // would terminate the process.
    ASSERT_TRUE(server->Listen(error)) << error;
    std::atomic<bool> stop{false};
    std::thread loop([&] { server->Run(stop); });

    fs::path dir = fs::temp_directory_path() / ("vantra-session-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scripts");
    // The session-flow script the C++-driven session test runs too.
    fs::copy_file(TestSupport::SourcePath("tests/support/scripts/session/Init.lua"), dir / "scripts/Init.lua",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "scripts/config.lua")
        << "return { port = " << server->Port() << ", http = 'http://127.0.0.1:" << server->HttpPort()
        << "', descriptors = '" << VANTRA_BINARY_DIR << "/src/app/gameproto/game.desc' }\n";

    TestSupport::ProcessResult result;
    std::thread run([&] {
        result = TestSupport::RunVantra({"run", "--editor", "--scripts", (dir / "scripts").string(), "--data",
                                         (dir / "data").string(), "--content-url", "http://127.0.0.1:9/",
                                         "--fps", "100", "--seconds", "60"});
    });
    // The script's second echo says it has seen both replies: then the server goes away.
    for (int i = 0; i < 6000; ++i) {
        {
            std::lock_guard g(lock);
            if (readyEchoes >= 2) break;
        }
        // 6000 rounds of 10 ms bound the wait at about 60 s; if the echoes never come, the test
        // falls through to the expectations.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Order matters: Run has to return before the server it uses is destroyed, and `result` may be
    // read only once its thread is joined.
    stop.store(true);
    loop.join();
    server.reset();
    run.join();
    fs::remove_all(dir);

    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("echo returned with Id 1"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("http reply listed with Id 2"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("session states 1,3 phase done"), std::string::npos) << result.output;
}
