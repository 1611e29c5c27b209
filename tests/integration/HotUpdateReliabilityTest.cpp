// A device killed anywhere in a download pass or its promotion restarts consistent and completes the update:
// each manifest whole (old or new), every bundle whole and matching one of them, nothing left half-written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"
#include "hotupdate/TestStop.h"
#include "integration/HotUpdateSupport.h"

using namespace HotUpdateTest;

namespace {

// Interrupts an update from packed version v1 to served version v2, at named steps or at random
// times, and inspects the data directory P after each stop. The fixture packs both versions and
// loads their manifests once, then every round wipes P, stops a start, checks the leftovers with
// ExpectConsistent and lets a further start finish under ExpectUpdated. P is kept between the stop
// and that last start, since resuming from the leftovers is what is being tested.
constexpr int kModules = 40;

// The version string goes into every script and resource, so v1 and v2 differ in content
// throughout and a digest tells which version a bundle came from.
Source Version(const std::string& v) {
    Source source;
    source.scripts["Init.lua"] = InitScript(v);
    AddModules(source, kModules, 2048, v);
    for (int i = 0; i < 4; ++i)
        source.resources["res" + std::to_string(i)]["data" + std::to_string(i) + ".txt"] =
            v + std::string(3000, 'r');
    return source;
}

class Reliability : public Content {
protected:
    void SetUp() override {
        Content::SetUp();
        Pack(Version("v1"), S);
        Pack(Version("v2"), dir / "tree");
        Publish(dir / "tree");
        Serve();
        // S before R() fixes the indexes used below: [0] is the packed version, [1] the served
        // one.
        for (const fs::path& top : {S, R()}) {
            lua.push_back(LoadXmlTools::GetXmlInfo((top / "LuaConfig.xml").string(), XmlType::Lua));
            res.push_back(LoadXmlTools::GetXmlInfo((top / "ResConfig.xml").string(), XmlType::Res));
        }
        // 40 modules plus Init.lua make 41 script entries; the numbered steps in the promotion
        // test rely on this count.
        ASSERT_EQ(lua[1].size(), static_cast<size_t>(kModules + 1));
    }

    // What any start, however it ended, must leave in P.
    void ExpectConsistent(const std::string& when) {
        SCOPED_TRACE(when);
        // Each manifest is judged alone, so a new LuaConfig.xml beside an old ResConfig.xml
        // passes: a stop between the two replacements leaves just that. A missing file passes too,
        // as the stop may come before it is written.
        for (const char* name : {"LuaConfig.xml", "ResConfig.xml"}) {
            if (!fs::exists(P / name)) continue;
            std::string text = ReadFile(P / name);
            EXPECT_TRUE(text == ReadFile(S / name) || text == ReadFile(R() / name)) << name << " is neither";
        }
        // Unlike the XML pair, these two have no accepted old form: they are either absent or
        // equal to the server's.
        for (const char* name : {"AssetBundles/LuaManifest.txt", "AssetBundles/ResManifest.bin"}) {
            if (!fs::exists(P / name)) continue;
            EXPECT_EQ(ReadFile(P / name), ReadFile(R() / name)) << name;
        }
        const fs::path bundles = P / "AssetBundles/Android";
        if (!fs::exists(bundles)) return;
        for (const auto& item : fs::recursive_directory_iterator(bundles)) {
            if (!item.is_regular_file()) continue;
            std::string file = item.path().filename().string();
            if (file[0] == '.') {  // a temporary file: never read, swept by the next run
                EXPECT_NE(file.find(".tmp-"), std::string::npos) << item.path();
                continue;
            }
            std::string relative = fs::relative(item.path(), bundles).generic_string();
            bool script = relative.rfind("Bundles/", 0) != 0;
            // Turns a path into its manifest name: a script loses the three characters of ".ab",
            // while "Bundles/res0" loses its 8-character prefix and becomes "res0".
            std::string entry = script ? relative.substr(0, relative.size() - 3) : relative.substr(8);
            std::string digest = IMD5::GetFileMD5(item.path().string());
            bool matches = false;
            // Either version's digest will do, because an interrupted pass can leave old and new
            // bundles side by side. A file that neither manifest names fails as well.
            for (const XmlMap& map : script ? lua : res)
                if (const XmlClass* e = map.Find(entry)) matches = matches || e->abMD5 == digest;
            EXPECT_TRUE(matches) << relative << " matches neither manifest";
        }
    }

    // The update complete: the server's manifests and every bundle they name, nothing temporary left.
    void ExpectUpdated(const RunResult& r, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Exactly one line: the new scripts ran, and ran once.
        EXPECT_EQ(Count(r.output, "scripts v2"), 1u) << r.output;
        EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), ReadFile(R() / "LuaConfig.xml"));
        EXPECT_EQ(ReadFile(P / "ResConfig.xml"), ReadFile(R() / "ResConfig.xml"));
        const fs::path bundles = P / "AssetBundles/Android";
        for (const auto& [name, e] : lua[1])
            EXPECT_EQ(IMD5::GetFileMD5((bundles / (name + ".ab")).string()), e.abMD5) << name;
        for (const auto& [name, e] : res[1])
            EXPECT_EQ(IMD5::GetFileMD5((bundles / "Bundles" / name).string()), e.abMD5) << name;
        for (const auto& item : fs::recursive_directory_iterator(P / "AssetBundles"))
            EXPECT_NE(item.path().filename().string()[0], '.') << item.path() << " was left behind";
        // The loops above start from the manifests; this one starts from the files, so it also
        // catches a bundle that no manifest lists.
        ExpectConsistent(when);
    }

    // What a killed start had reached, from what it left.
    std::string Stage() const {
        size_t files = 0;
        // Temporary files are not counted, so a kill during the very first transfer still reads as
        // "before the pass".
        if (fs::exists(P / "AssetBundles/Android"))
            for (const auto& item : fs::recursive_directory_iterator(P / "AssetBundles/Android"))
                files += item.is_regular_file() && item.path().filename().string()[0] != '.';
        bool luaNew = fs::exists(P / "LuaConfig.xml") &&
                      ReadFile(P / "LuaConfig.xml") == ReadFile(R() / "LuaConfig.xml");
        bool resNew = fs::exists(P / "ResConfig.xml") &&
                      ReadFile(P / "ResConfig.xml") == ReadFile(R() / "ResConfig.xml");
        // Both manifests are tested before either one, otherwise a finished promotion would be
        // reported as "promoting".
        if (luaNew && resNew) return "promoted";
        if (luaNew || resNew) return "promoting";
        return files == 0 ? "before the pass" : "in the pass";
    }

    // A fresh device, as installed.
    void Reinstall() { fs::remove_all(P); }

    std::vector<XmlMap> lua, res;  // [0]: packed in S, [1]: on the server
};

}  // namespace

TEST_F(Reliability, AStopAtEveryPromotionStepRestartsConsistentAndCompletes) {
    // The numbers sit at the edges of the content: 41 equals the script count, and 45 adds the
    // four resources.
    const std::string steps[] = {"bundle-verified-1",   "bundle-placed-1",    "bundle-verified-41",
                                 "bundle-placed-41",    "bundle-verified-42", "bundle-placed-45",
                                 "promote-start",       "promote-flushed",    "promote-luamanifest",
                                 "promote-resmanifest", "promote-luaconfig",  "promote-resconfig"};
    for (const std::string& step : steps) {
        Reinstall();
        RunResult stopped = Start({"VANTRA_TEST_EXIT_AT=" + step});
        ASSERT_EQ(stopped.exitCode, kTestStopExitCode) << step << "\n" << stopped.output;
        // No version's scripts may have run before the stop.
        EXPECT_EQ(Count(stopped.output, "scripts v"), 0u) << step;
        ExpectConsistent("stopped at " + step);
        // The one step where the exact mix is known: the Lua manifest is already the server's and
        // the resource manifest still the packed one.
        if (step == "promote-luaconfig") {
            EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), ReadFile(R() / "LuaConfig.xml"));
            EXPECT_EQ(ReadFile(P / "ResConfig.xml"), ReadFile(S / "ResConfig.xml"));
        }
        // Started without the variable and without Reinstall, so it has to recover from what the
        // stopped start left.
        ExpectUpdated(Start(), "after the stop at " + step);
    }
}

// The parameter seeds the random generator, giving each instance its own series of kill times.
class RandomKills : public Reliability, public ::testing::WithParamInterface<int> {};

TEST_P(RandomKills, AKillAnywhereRestartsConsistentAndCompletes) {
    // How long a whole first start takes here (the shorter of two): kills are spread over it.
    auto whole = std::chrono::microseconds::max();
    for (int i = 0; i < 2; ++i) {
        Reinstall();
        auto begin = std::chrono::steady_clock::now();
        ExpectUpdated(Start(), "an uninterrupted start");
        // The span includes ExpectUpdated's own checks, so a drawn time can fall after a start has
        // already ended; r.killed tells the two apart.
        auto took = std::chrono::steady_clock::now() - begin;
        whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(took));
    }
    std::map<std::string, int> seen;
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<long> when(0, whole.count());
    int killedMidway = 0;
    for (int trial = 0; trial < 25; ++trial) {
        Reinstall();
        std::string what = "trial " + std::to_string(trial);
        // One kill, sometimes a second one in the start that follows, then a start left to finish.
        for (int kill = 0; kill < 1 + trial % 2; ++kill) {
            // Even trials kill once and odd ones twice, 37 attempts over 25 trials. The second
            // hits a start that is already recovering, as P is not wiped in between.
            auto at = std::chrono::microseconds(when(random));
            RunResult r = Start({}, at);
            killedMidway += r.killed;
            if (r.killed) ++seen[Stage()];
            // Checked whether or not the kill landed in time, since a start that finished must
            // leave P consistent too.
            ExpectConsistent(what + ", killed after " + std::to_string(at.count()) + " us");
        }
        ExpectUpdated(Start(), what);
        // Failed EXPECTs do not end a test, so this leaves before the next trial wipes P.
        if (HasFailure()) break;
    }
    // Without a single kill that landed, the trials would have shown nothing but uninterrupted
    // starts.
    EXPECT_GT(killedMidway, 0);
    std::string summary;
    for (const auto& [stage, n] : seen) summary += " " + stage + ": " + std::to_string(n);
    std::printf("kills by what they interrupted:%s\n", summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomKills, ::testing::Values(1, 2, 3, 4));
