// The gameserver subcommand: the demo game server on loopback until interrupted or for a while.
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <CLI/CLI.hpp>

#include "app/Commands.h"
#include "app/gameserver/GameServer.h"

namespace App {

namespace {
struct GameServerCommandOptions {
    GameServerOptions server;
    double seconds = 0;  // 0: until interrupted
};

int RunGameServer(const GameServerCommandOptions& o) {
    // Blocked before the server's threads exist, so they inherit the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto outMutex = std::make_shared<std::mutex>();
    GameServer server(o.server, [outMutex](const std::string& line) {
        std::lock_guard lock(*outMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);  // scripts and tests read the ports and the traffic line by line
    });
    std::string error;
    if (!server.Start(error)) {
        std::cerr << "vantra gameserver: " << error << "\n";
        return 1;
    }
    std::atomic<bool> stop{false};
    std::thread waiter([&] {
        if (o.seconds > 0) {
            timespec limit{
                static_cast<time_t>(o.seconds),
                static_cast<long>((o.seconds - static_cast<double>(static_cast<time_t>(o.seconds))) * 1e9)};
            sigtimedwait(&stopSignals, nullptr, &limit);
        } else {
            int signal = 0;
            sigwait(&stopSignals, &signal);
        }
        stop.store(true);
    });
    server.Run(stop);
    waiter.join();
    return 0;
}
}  // namespace

void AddGameServerCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<GameServerCommandOptions>();
    auto* cmd =
        cli.add_subcommand("gameserver", "Run the demo game server (TCP frames and an HTTP endpoint)");
    cmd->add_option("--port", options->server.port, "TCP port; 0 picks a free one")->capture_default_str();
    cmd->add_option("--host", options->server.host, "Address to listen on")->capture_default_str();
    cmd->add_option("--http-port", options->server.httpPort,
                    "HTTP port; by default the TCP port + 1, or a free one when the TCP port is 0");
    cmd->add_option("--push-seconds", options->server.pushSeconds,
                    "Seconds between server pushes; 0 for none")
        ->capture_default_str();
    cmd->add_option("--seconds", options->seconds, "Stop after this many seconds; 0 runs until interrupted")
        ->capture_default_str();
    cmd->callback([options, &selected] { selected = [options] { return RunGameServer(*options); }; });
}

}  // namespace App
