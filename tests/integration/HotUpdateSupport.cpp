// Packing, publishing and device starts for the hot-update integration tests.
#include "integration/HotUpdateSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace HotUpdateTest {

std::string InitScript(const std::string& version) {
    return "function Start()\n    print(\"scripts " + version + "\")\n    Engine.Application.Quit(0)\nend\n";
}

void AddModules(Source& source, int count, size_t bytes, const std::string& version) {
    for (int i = 0; i < count; ++i) {
        std::string text = "-- " + version + " module " + std::to_string(i) + "\nreturn {\n";
        // Lines that differ from module to module, so no two bundles are alike.
        for (int line = 0; text.size() < bytes; ++line)
            text +=
                "  v" + std::to_string(line) + " = \"" + version + std::to_string(i * 7919 + line) + "\",\n";
        source.scripts["mod/m" + std::to_string(i) + ".lua"] = text + "}\n";
    }
}

RunResult RunVantraWith(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        std::optional<std::chrono::microseconds> killAfter, int timeoutSeconds) {
    RunResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::string path = TestSupport::VantraPath();
    std::vector<std::string> argStore = args;
    std::vector<char*> argv{path.data()};
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto deadline = start + std::chrono::seconds(timeoutSeconds);
    bool killPending = killAfter.has_value();
    auto killAt = killPending ? start + *killAfter : deadline;
    char buffer[65536];
    for (;;) {
        auto now = Clock::now();
        if (killPending && now >= killAt) {
            result.killed = kill(pid, SIGKILL) == 0;
            killPending = false;
        }
        if (now >= deadline) {
            kill(pid, SIGKILL);
            break;
        }
        auto until = killPending ? std::min(killAt, deadline) : deadline;
        int waitMs =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, std::max(waitMs, killPending ? 0 : 1)) <= 0) continue;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) result.killed = true;
    return result;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Content::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "vantra-hotupdate-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    base = dir / "base";
    S = dir / "S";
    P = dir / "P";
    fs::create_directories(base);
}

void Content::TearDown() {
    nginx.reset();
    fs::remove_all(dir);
}

void Content::Serve(const std::string& locations) {
    nginx = std::make_unique<TestSupport::NginxServer>(base.string(), locations);
    ASSERT_TRUE(nginx->ok()) << "nginx did not start: " << nginx->ErrorLog();
}

void Content::Pack(const Source& source, const fs::path& out) {
    static int trees = 0;
    fs::path src = dir / ("src" + std::to_string(++trees));
    for (const auto& [name, text] : source.scripts) WriteFile(src / "scripts" / name, text);
    for (const auto& [bundle, files] : source.resources)
        for (const auto& [name, bytes] : files) WriteFile(src / "resources" / bundle / name, bytes);
    WriteFile(src / "hotfix/hotfixBG.txt", source.background);
    WriteFile(src / "hotfix/TipsLabel.txt", source.tips);
    auto r = TestSupport::RunVantra({"pack", src.string(), out.string(), "--settings", Settings()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

void Content::Publish(const fs::path& tree, bool hotUpdateOn) {
    auto r = TestSupport::RunVantra({"publish", tree.string(), base.string(), "--settings", Settings(),
                                     "--discovery", hotUpdateOn ? "1;127.0.0.1:1;1" : "1;127.0.0.1:1;0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

RunResult Content::Start(const std::vector<std::string>& env,
                         std::optional<std::chrono::microseconds> killAfter,
                         const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "run",        "--content-url", nginx->Url("/"), "--data", P.string(), "--streaming", S.string(),
        "--settings", Settings(),      "--fps",         "0",      "--frames", "600"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunVantraWith(args, env, killAfter);
}

}  // namespace HotUpdateTest
