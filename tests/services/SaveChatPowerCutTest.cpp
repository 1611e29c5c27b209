// Power cuts: a child saving a 1 MiB chat history in a loop is killed at random; the file always holds a
// whole text, the one from before the cut or a later one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/FileRead.h"
#include "lua/LuaTestSupport.h"
#include "services/SaveChat.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kTextBytes = 1 << 20;
constexpr int kRoleId = 1;

// About 1 MiB of letters and line feeds, the same for every save.
const std::string& Body() {
    static const std::string body = [] {
        std::string b;
        b.reserve(kTextBytes);
        std::mt19937_64 rng(7);
        while (b.size() < kTextBytes) b += (b.size() % 64 == 63) ? '\n' : static_cast<char>('a' + rng() % 26);
        return b;
    }();
    return body;
}

// Save number n: the body with n stamped at the start of every 4 KiB and at both ends, so a mix of two
// saves, a cut-off one or a stale block never passes for a whole text. Cheap to make, so the child spends
// its time saving.
std::string SaveText(uint64_t n) {
    std::string number = std::to_string(n);
    std::string body = Body();
    std::string stamp = "<" + number + ">";
    for (size_t at = 0; at + stamp.size() <= body.size(); at += 4096) body.replace(at, stamp.size(), stamp);
    return "save " + number + "\n" + body + "end " + number;
}

// The number of the whole save the file holds, or -1 when it holds anything else.
int64_t WholeSaveIn(const fs::path& path) {
    std::string file = Engine::ReadWholeFile(path.string()).value_or("");
    if (file.compare(0, 5, "save ") != 0) return -1;
    size_t end = file.find('\n');
    uint64_t n = 0;
    try {
        n = std::stoull(file.substr(5, end - 5));
    } catch (const std::exception&) {
        return -1;
    }
    return file == SaveText(n) + "\n" ? static_cast<int64_t>(n) : -1;
}

int TemporariesIn(const fs::path& folder) {
    int n = 0;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".Chat1.txt.tmp-", 0) == 0) ++n;
    return n;
}

// The child's whole life: save later and later texts until it is killed (or, orphaned, its alarm rings).
[[noreturn]] void SaveForever(SaveChat& chat, uint64_t first) {
    ::alarm(30);
    try {
        for (uint64_t n = first;; ++n) chat.WriteTxt(kRoleId, SaveText(n));
    } catch (...) {
        ::_exit(3);
    }
}

}  // namespace

TEST(SaveChatPowerCut, AKilledSaveLeavesTheEarlierOrALaterWholeText) {
    LuaTest::TempDir dir;
    SaveChat chat;
    chat.SavePath = (dir.path / "keys").string() + "/";
    chat.FileName = (dir.path / "Chat").string();
    fs::path file = dir.path / "Chat1.txt";

    // The kills fall anywhere in the first few saves of a round, however fast this disk saves.
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) chat.WriteTxt(kRoleId, SaveText(i));
    double save = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 3;
    int maxDelayMicros = std::clamp(static_cast<int>(save * 4e6), 2000, 400000);
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kills within " + std::to_string(maxDelayMicros) + " us");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);

    int64_t held = WholeSaveIn(file);
    ASSERT_EQ(held, 2);
    int cutMidSave = 0, movedOn = 0;
    for (int round = 1; round <= 100; ++round) {
        uint64_t first = static_cast<uint64_t>(round) * 1000000;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(chat, first);
        ::usleep(delay(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": " << status;

        int64_t now = WholeSaveIn(file);
        ASSERT_NE(now, -1) << "round " << round << ": not one whole text";
        bool earlier = now == held;
        bool later = now >= static_cast<int64_t>(first) && now < static_cast<int64_t>(first) + 1000000;
        ASSERT_TRUE(earlier || later) << "round " << round << ": save " << now << " after " << held;
        movedOn += later ? 1 : 0;
        held = now;
        // At most the killed save's own temporary: the child's first save removed the one before it.
        int temporaries = TemporariesIn(dir.path);
        ASSERT_LE(temporaries, 1) << "round " << round;
        cutMidSave += temporaries;
    }
    RecordProperty("cutMidSave", cutMidSave);
    RecordProperty("movedOn", movedOn);
    EXPECT_GT(cutMidSave, 0);  // some kills fell inside a save
    EXPECT_GT(movedOn, 0);     // and some after a save was complete

    chat.WriteTxt(kRoleId, SaveText(7));  // the next save sweeps the last cut's temporary
    EXPECT_EQ(WholeSaveIn(file), 7);
    EXPECT_EQ(TemporariesIn(dir.path), 0);
}
