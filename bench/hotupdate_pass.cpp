// Wall time of a hot-update download pass of 1000 bundles of 4 KiB from a real nginx on 127.0.0.1, the shell
// paced at 60 fps, against one curl process fetching the same URLs in turn on one kept-alive connection.
// The shell's pass is a first start (everything differs) less a second start (nothing differs); runs of
// both sides are interleaved and the medians compared. The ratio's goal is 1.3 or less.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/NginxServer.h"
#include "Timing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBundles = 1000;
constexpr size_t kBundleBytes = 4096;
constexpr int kRepetitions = 7;

// Runs the program; its output goes to `log`. Returns the exit code (-1 when it could not run).
int Run(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Timed(const std::vector<std::string>& args, const fs::path& log, bool* ok) {
    auto start = Clock::now();
    int code = Run(args, log);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0) {
        std::fprintf(stderr, "hotupdate_pass: %s exited with %d; see %s\n", args[0].c_str(), code,
                     log.c_str());
        *ok = false;
    }
    return seconds;
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A source tree of one script that ends the run and `kBundles` resource folders of one file each.
void WriteSource(const fs::path& src, unsigned seed, size_t payload) {
    Write(src / "scripts/Init.lua",
          "function Start()\n    print(\"pass done\")\n    Engine.Application.Quit(0)\nend\n");
    std::mt19937 random(seed);
    std::string bytes(payload, '\0');
    for (int i = 0; i < kBundles; ++i) {
        for (char& c : bytes) c = static_cast<char>(random());
        char name[32];
        std::snprintf(name, sizeof name, "b%04d", i);
        Write(src / "resources" / name / (std::string(name) + ".bin"), bytes);
    }
}

// The shell's frame rate: 60, or BENCH_FPS to see the pass unpaced (0) or at another rate.
std::string Fps() {
    const char* fps = std::getenv("BENCH_FPS");
    return fps ? fps : "60";
}

fs::path VantraPath(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--vantra=", 0) == 0) return std::string(argv[i]).substr(9);
    // bench/bench_hotupdate_pass beside src/app/vantra in the same build folder.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "src/app/vantra";
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path vantra = VantraPath(argc, argv);
    if (!fs::exists(vantra) || !fs::exists(TestSupport::NginxServer::kBinary) ||
        !fs::exists("/usr/bin/curl")) {
        std::fprintf(stderr, "hotupdate_pass: needs %s, nginx and curl\n", vantra.c_str());
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "vantra-bench-hotupdate-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    const fs::path settings = dir / "settings.ini";
    Write(settings, "[credentials]\nscriptXorKey = 90\n");
    bool ok = true;

    // The bundle container's own bytes around the payload: packed once to measure, then sized to 4 KiB.
    WriteSource(dir / "probe", 1, 1000);
    Timed({vantra, "pack", (dir / "probe").string(), (dir / "probeout").string(), "--settings",
           settings.string()},
          dir / "pack.log", &ok);
    if (!ok) return 1;
    size_t overhead = fs::file_size(dir / "probeout/AssetBundles/Android/Bundles/b0000.ab") - 1000;
    WriteSource(dir / "old", 1, kBundleBytes - overhead);
    WriteSource(dir / "new", 2, kBundleBytes - overhead);
    const fs::path S = dir / "S", tree = dir / "tree", base = dir / "base";
    for (auto [src, out] : {std::pair{dir / "old", S}, std::pair{dir / "new", tree}})
        Timed({vantra, "pack", src.string(), out.string(), "--settings", settings.string()}, dir / "pack.log",
              &ok);
    Timed({vantra, "publish", tree.string(), base.string(), "--settings", settings.string(), "--discovery",
           "1;127.0.0.1:1;1"},
          dir / "publish.log", &ok);
    if (!ok) return 1;
    const fs::path root = base / "android_vosk/android_vosk";
    size_t bundleBytes = fs::file_size(root / "AssetBundles/Android/Bundles/b0000.ab");

    TestSupport::NginxServer nginx(base.string());
    if (!nginx.ok()) {
        std::fprintf(stderr, "hotupdate_pass: nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }

    // The shell: a first start fetches all 1000, a second start fetches none.
    const fs::path P = dir / "P";
    std::vector<std::string> run = {
        vantra,     "run",        "--content-url",   nginx.Url("/"), "--data", P.string(),  "--streaming",
        S.string(), "--settings", settings.string(), "--fps",        Fps(),    "--seconds", "60"};
    // curl: the same URLs in manifest order, one process, one connection.
    std::string config;
    for (int i = 0; i < kBundles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "b%04d.ab", i);
        config += "url = \"" + nginx.Url("/android_vosk/android_vosk/AssetBundles/Android/Bundles/") + name +
                  "\"\noutput = \"" + (dir / "curl" / name).string() + "\"\n";
    }
    Write(dir / "curl.conf", config);
    const std::vector<std::string> curl = {"/usr/bin/curl", "--silent", "--fail", "--config",
                                           (dir / "curl.conf").string()};

    // Interleaved, so a load that comes and goes meets both sides alike.
    std::vector<double> firsts, seconds, passes, curls;
    std::set<std::string> connections;
    for (int rep = 0; rep < kRepetitions && ok; ++rep) {
        fs::remove_all(P);
        firsts.push_back(Timed(run, dir / "first.log", &ok));
        seconds.push_back(Timed(run, dir / "second.log", &ok));
        passes.push_back(firsts.back() - seconds.back());
        fs::remove_all(dir / "curl");
        fs::create_directories(dir / "curl");
        nginx.ClearLog();
        curls.push_back(Timed(curl, dir / "curl.log", &ok));
        connections.clear();
        for (const std::string& line : nginx.Requests()) {
            std::istringstream fields(line);
            std::string uri, status, bytes, connection;
            fields >> uri >> status >> bytes >> connection;
            connections.insert(connection);
        }
    }
    std::ifstream firstLog(dir / "first.log");
    std::string text((std::istreambuf_iterator<char>(firstLog)), {});
    size_t verified = 0;
    for (size_t at = text.find("CheckFile Success"); at != std::string::npos;
         at = text.find("CheckFile Success", at + 1))
        ++verified;
    if (verified != kBundles || text.find("pass done") == std::string::npos) {
        std::fprintf(stderr, "hotupdate_pass: the first start verified %zu bundles; see %s\n", verified,
                     (dir / "first.log").c_str());
        ok = false;
    }
    if (!ok) return 1;

    double pass = Median(passes), curlTime = Median(curls);
    double bestPass = *std::min_element(passes.begin(), passes.end());
    double bestCurl = *std::min_element(curls.begin(), curls.end());
    std::printf("hotupdate_pass: %d bundles of %zu bytes from nginx on 127.0.0.1, %d interleaved runs each\n",
                kBundles, bundleBytes, kRepetitions);
    std::printf(
        "  shell at %s fps: pass %.3f s (median; first start %.3f s less second start %.3f s), best %.3f s\n",
        Fps().c_str(), pass, Median(firsts), Median(seconds), bestPass);
    std::printf("  curl, one process, %zu connection: %.3f s (median), best %.3f s\n", connections.size(),
                curlTime, bestCurl);
    std::printf("  ratio shell pass / curl: %.2f of the medians, %.2f of the best (goal <= 1.3)\n",
                pass / curlTime, bestPass / bestCurl);
    fs::remove_all(dir);
    return 0;
}
