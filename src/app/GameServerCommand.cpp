// The gameserver subcommand: the demo game server on loopback until interrupted or for a while.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/Commands.h"
#include "app/StopSignals.h"
#include "app/gameserver/GameServer.h"
#include "net/Errors.h"
#include "net/sockets/Settings.h"

namespace App {

namespace {
struct GameServerCommandOptions {
    GameServerOptions server;
    double seconds = 0;  // 0: until interrupted
};

int RunGameServer(const GameServerCommandOptions& o) {
    // Before the server's threads exist, so they inherit the mask.
    sigset_t stopSignals = BlockStopSignals();

    auto outMutex = std::make_shared<std::mutex>();
    std::optional<GameServer> server;
    try {
        server.emplace(o.server, [outMutex](const std::string& line) {
            std::lock_guard lock(*outMutex);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);  // scripts and tests read the ports and the traffic line by line
        });
    } catch (const Net::ArgumentError& e) {
        // The flags are checked when parsed; this is what the network's own checks say otherwise.
        std::cerr << "vantra gameserver: " << e.what() << "\n";
        return 2;
    }
    std::string error;
    if (!server->Listen(error)) {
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
    server->Run(stop);
    waiter.join();
    return 0;
}

// A numeric IPv4 or IPv6 address: what the server can listen on.
CLI::Validator NumericAddress() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            try {
                Net::ParseIPAddress(value);
                return {};
            } catch (const Net::ArgumentError&) {
                return "not a numeric IPv4 or IPv6 address: " + value;
            }
        },
        "ADDRESS");
}

// Seconds from 0 to a billion: larger spans overflow the clocks the server waits on.
CLI::Validator Seconds() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            double seconds = NAN;
            try {
                size_t used = 0;
                seconds = std::stod(value, &used);
                if (used != value.size()) seconds = NAN;
            } catch (const std::exception&) {
            }
            if (std::isfinite(seconds) && seconds >= 0 && seconds <= 1e9) return {};
            return "not a number of seconds from 0 to 1e9: " + value;
        },
        "SECONDS");
}
}  // namespace

void AddGameServerCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<GameServerCommandOptions>();
    auto* cmd =
        cli.add_subcommand("gameserver", "Run the demo game server (TCP frames and an HTTP endpoint)");
    cmd->add_option("--port", options->server.port, "TCP port; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    cmd->add_option("--host", options->server.host, "Numeric address to listen on")
        ->check(NumericAddress())
        ->capture_default_str();
    cmd->add_option("--http-port", options->server.httpPort,
                    "HTTP port; by default the TCP port + 1, or a free one when the TCP port is 0 or 65535")
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--push-seconds", options->server.pushSeconds,
                    "Seconds between server pushes; 0 for none")
        ->check(Seconds())
        ->capture_default_str();
    cmd->add_option("--idle-timeout", options->server.idleSeconds,
                    "Seconds a connection may send no whole frame before it is closed; 0 for never")
        ->check(Seconds())
        ->capture_default_str();
    cmd->add_option("--seconds", options->seconds, "Stop after this many seconds; 0 runs until interrupted")
        ->check(Seconds())
        ->capture_default_str();
    cmd->callback([options, &selected] { selected = [options] { return RunGameServer(*options); }; });
}

}  // namespace App
