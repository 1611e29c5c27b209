// The collector subcommand: the loopback analytics collector, one JSON line per event on stdout or in a file.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

#include "app/Commands.h"
#include "app/StopSignals.h"
#include "app/collector/Collector.h"

namespace App {

namespace {
struct CollectorOptions {
    int port = 0;
    std::string out;  // "": stdout
};

int Collect(const CollectorOptions& o) {
    std::FILE* out = stdout;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
    if (!o.out.empty()) {
        file.reset(std::fopen(o.out.c_str(), "ab"));
        if (!file) {
            std::cerr << "vantra collector: cannot open " << o.out << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        out = file.get();
    }
    // Before the server's threads exist, so they inherit the mask.
    sigset_t stopSignals = BlockStopSignals();

    auto outMutex = std::make_shared<std::mutex>();
    Collector collector([out, outMutex](const std::vector<std::string>& lines) {
        std::lock_guard lock(*outMutex);
        for (const std::string& line : lines) {
            std::fwrite(line.data(), 1, line.size(), out);
            std::fputc('\n', out);
        }
        std::fflush(out);  // a reader sees each batch as soon as it is taken
    });
    collector.SetRequestLogger([](const CollectorRequestRecord& record) {
        std::string line = FormatCollectorRecord(record) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
    if (!collector.Start(o.port)) {
        std::cerr << "vantra collector: " << collector.error() << "\n";
        return 1;
    }
    {
        std::lock_guard lock(*outMutex);
        std::printf("collecting on http://127.0.0.1:%d/\n", collector.port());
        std::fflush(stdout);  // scripts read the port from this line
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    collector.Stop();
    return 0;
}
}  // namespace

void AddCollectorCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<CollectorOptions>();
    auto* command = cli.add_subcommand(
        "collector",
        "Take analytics batches on 127.0.0.1 and write one JSON line per event until interrupted");
    command->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
        ->required()
        ->check(CLI::Range(0, 65535));
    command->add_option("--out", options->out, "Append the event lines to this file instead of stdout");
    command->callback([options, &selected] { selected = [options] { return Collect(*options); }; });
}

}  // namespace App
