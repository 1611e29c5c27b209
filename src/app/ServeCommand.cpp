// The serve subcommand: a static content server on one folder, on loopback unless told otherwise.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>

#include "app/Commands.h"
#include "app/StopSignals.h"
#include "app/serve/ContentServer.h"

namespace App {

namespace {
// The port's 0 is only a starting value, since --port is required; the host's default keeps the
// server on loopback.
struct ServeOptions {
    std::string dir;
    int port = 0;
    std::string host = "127.0.0.1";
};

// Returns 2 when the folder is missing, 1 when the server cannot start, and 0 after a stop signal.
int Serve(const ServeOptions& o) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dir, ec)) {
        std::cerr << "vantra serve: no such folder: " << o.dir << "\n";
        return 2;
    }
    // Before the server's threads exist, so they inherit the mask.
    sigset_t stopSignals = BlockStopSignals();

    ContentServer server(o.dir);
    // The logger holds a share of the mutex, so it lasts as long as any copy of the callback.
    auto outMutex = std::make_shared<std::mutex>();
    server.SetRequestLogger([outMutex](const ContentRequestRecord& record) {
        // Formatted before the lock is taken, so threads wait only for the write itself.
        std::string line = FormatRequestRecord(record) + "\n";
        std::lock_guard lock(*outMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
    if (!server.Start(o.host, o.port)) {
        std::cerr << "vantra serve: " << server.error() << "\n";
        return 1;
    }
    {
        // Requests may be logged from the moment Start succeeds, so this line takes the same lock.
        std::lock_guard lock(*outMutex);
        // Prints the server's own port: with --port 0, o.port would still read 0.
        std::printf("serving %s on http://%s:%d/\n", o.dir.c_str(), o.host.c_str(), server.port());
        std::fflush(stdout);  // scripts read the port from this line
    }
    int signal = 0;
    // A signal that arrived during start-up is not lost: being blocked, it stays pending and ends
    // this wait at once.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
}  // namespace

void AddServeCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<ServeOptions>();
    auto* serve = cli.add_subcommand("serve", "Serve the files below a folder over HTTP until interrupted");
    serve->add_option("DIR", options->dir, "Folder whose files are served")->required();
    serve->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
        ->required()
        ->check(CLI::Range(0, 65535));
    serve->add_option("--host", options->host, "Address to listen on")->capture_default_str();
    serve->callback([options, &selected] { selected = [options] { return Serve(*options); }; });
}

}  // namespace App
