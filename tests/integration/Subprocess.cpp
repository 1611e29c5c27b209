// Subprocess runner for integration tests: fork/exec with a pipe, a deadline and an optional early kill.
#include "integration/Subprocess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

// Runs the executable to its end and returns its combined output and exit status. RunVantra packs
// its arguments into RunOptions and hands over to RunVantraProcess, which forks, reads the pipe in
// a loop and then reaps the child. That loop also enforces the deadline and the optional early
// kill, so reading and timing share one thread.
extern char** environ;

namespace TestSupport {

std::string VantraPath() {
    return std::string(VANTRA_BINARY_DIR) + "/src/app/vantra";
}
std::string SourcePath(const std::string& relative) {
    return std::string(VANTRA_SOURCE_DIR) + "/" + relative;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes after the whole match, so "aa" counts once in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

ProcessResult RunVantra(const std::vector<std::string>& args, int timeoutSeconds,
                        const std::string& workingDirectory) {
    RunOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.workingDirectory = workingDirectory;
    return RunVantraProcess(args, options);
}

ProcessResult RunVantraProcess(const std::vector<std::string>& args, const RunOptions& options) {
    ProcessResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::string path = VantraPath();
    std::vector<std::string> argStore = args;
    std::vector<char*> argv{path.data()};
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = options.env;
    std::vector<char*> envp;
    // The inherited variables come first, then those of the caller; envStore must outlive these
    // pointers.
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // Changing folder in the child leaves the test's own unchanged. Code 126 tells this
        // failure from a failed exec, 127.
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto deadline = start + std::chrono::seconds(options.timeoutSeconds);
    bool killPending = options.killAfter.has_value();
    auto killAt = killPending ? start + *options.killAfter : deadline;
    char buffer[65536];
    for (;;) {
        auto now = Clock::now();
        if (killPending && now >= killAt) {
            result.killed = kill(pid, SIGKILL) == 0;
            // The kill is sent once, and the loop goes on to collect output still in the pipe.
            killPending = false;
        }
        if (now >= deadline) {
            kill(pid, SIGKILL);
            break;
        }
        auto until = killPending ? std::min(killAt, deadline) : deadline;
        // Whole milliseconds are cut off: 0.4 ms left gives 0. With a kill pending that polls
        // without sleeping, to hit a microsecond time closely; otherwise the wait is at least 1
        // ms.
        int waitMs =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
        pollfd p{fds[0], POLLIN, 0};
        // A timeout returns to the top, where both times are checked again.
        if (poll(&p, 1, std::max(waitMs, killPending ? 0 : 1)) <= 0) continue;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // After a death by signal exitCode keeps its initial -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) result.killed = true;
    return result;
}

}  // namespace TestSupport
