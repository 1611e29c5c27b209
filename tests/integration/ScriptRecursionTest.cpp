// No script crashes `vantra run`: deep recursion through C functions and deeply nested coroutines end in a
// logged Lua error and the next frame goes on; the shell's own thread keeps the run's exit code and signals.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "integration/Subprocess.h"

namespace fs = std::filesystem;

namespace {

class ScriptRecursion : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("vantra-recursion-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts");
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteInit(const std::string& script) { std::ofstream(dir / "scripts" / "Init.lua") << script; }

    // The editor-mode arguments of a run that asks no server (port 9 on loopback refuses).
    std::vector<std::string> RunArgs(std::vector<std::string> extra) {
        std::vector<std::string> args = {"run",           "--editor",
                                         "--scripts",     (dir / "scripts").string(),
                                         "--data",        (dir / "data").string(),
                                         "--content-url", "http://127.0.0.1:9/"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    fs::path dir;
};

struct CrashCase {
    const char* name;
    const char* body;   // the body of Start
    const char* error;  // the logged error
};

const char* const kTooDeep = "C stack overflow (coroutine resumes nested more than 200 deep)";

const CrashCase kCrashCases[] = {
    {"string.gsub with a function replacement",
     "local g = string.gsub local function f() return g('x', 'x', f) end f()", "stack overflow"},
    {"table.sort comparators",
     "local s = table.sort local function c(a, b) return s({2, 1}, c) end s({2, 1}, c)", "stack overflow"},
    {"pcall chains", "local function f() local ok, e = pcall(f) if not ok then error(e, 0) end end f()",
     "stack overflow"},
    {"nested coroutine.wrap", "local function f(n) if n > 0 then coroutine.wrap(f)(n - 1) end end f(10000)",
     kTooDeep},
    {"StartCoroutine nested 10000 deep",
     "local function f(n) if n > 0 then StartCoroutine(f, n - 1) end end f(10000)", kTooDeep},
};

TEST_F(ScriptRecursion, EachCrashCaseIsALoggedErrorAndTheNextFrameGoesOn) {
    for (const auto& c : kCrashCases) {
        SCOPED_TRACE(c.name);
        WriteInit(std::string("function Start() started = true ") + c.body +
                  " end\n"
                  "function Update() if started then print('frame after Start') Engine.Application.Quit(3) "
                  "end end\n");
        auto r = TestSupport::RunVantra(RunArgs({"--fps", "0", "--frames", "60"}), 60);
        EXPECT_EQ(r.exitCode, 3) << r.output;  // not a signal: the script's own code after a later frame
        size_t error = r.output.find(c.error);
        ASSERT_NE(error, std::string::npos) << r.output;
        if (std::string(c.error) != kTooDeep) {
            EXPECT_EQ(r.output.find("C stack overflow"), std::string::npos)
                << "LuaJIT's own error comes first";
        }
        size_t traceback = r.output.find("stack traceback", error);
        EXPECT_NE(traceback, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("frame after Start", error), std::string::npos) << r.output;
    }
}

// A run started apart, so that a signal can reach it while it runs.
struct Started {
    pid_t pid = -1;
    int output = -1;
};

Started StartRun(const std::vector<std::string>& args) {
    Started s;
    int fds[2];
    if (pipe(fds) != 0) return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // The run meets the signals as a user's shell leaves them.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        std::string path = TestSupport::VantraPath();
        std::vector<std::string> copy = args;
        std::vector<char*> argv{path.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    s.output = fds[0];
    return s;
}

// Reads the run's output until `text` shows or `seconds` pass.
bool WaitFor(const Started& s, const std::string& text, int seconds) {
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buf[4096];
    while (seen.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{s.output, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(s.output, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// The wait status once the run has ended, or -1 after `seconds` (then it is killed).
int Reap(const Started& s, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &status, 0);
            close(s.output);
            return -1;
        }
        // The pipe is drained so that a run writing its log never blocks.
        char buf[4096];
        pollfd p{s.output, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(s.output, buf, sizeof buf) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(s.output);
    return status;
}

struct SignalCase {
    const char* name;
    bool window;
    int signal;
};

TEST_F(ScriptRecursion, SignalsEndTheRunAsBefore) {
    // Headless, a signal ends the process as its default does; with a window it is a quit (exit code 0).
    const SignalCase cases[] = {
        {"headless SIGTERM", false, SIGTERM},
        {"headless SIGINT", false, SIGINT},
        {"window SIGTERM", true, SIGTERM},
        {"window SIGINT", true, SIGINT},
    };
    WriteInit("function Start() print('script running') end\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra = {"--fps", "30"};
        if (c.window) extra.push_back("--window");
        if (c.window) ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window with no display to show it on
        Started run = StartRun(RunArgs(extra));
        if (c.window) ::unsetenv("SDL_VIDEODRIVER");
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(WaitFor(run, "script running", 30));
        kill(run.pid, c.signal);
        int status = Reap(run, 10);
        ASSERT_NE(status, -1) << "the run did not end";
        if (c.window) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
    }
}

}  // namespace
