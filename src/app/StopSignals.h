// App::BlockStopSignals: the server subcommands wait for SIGINT or SIGTERM with sigwait.
#pragma once

#include <signal.h>

namespace App {

// Blocks SIGINT and SIGTERM in the calling thread and returns them as a set for sigwait. Call it before the
// server's threads exist, so they inherit the mask and only sigwait sees the signals.
sigset_t BlockStopSignals();

}  // namespace App
