// The id of a process that has exited and been reaped, for tests of files left by a killed writer.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Nothing runs under the id any more (it may be reused much later, never within a test).
inline pid_t EndedProcessId() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace TestSupport
