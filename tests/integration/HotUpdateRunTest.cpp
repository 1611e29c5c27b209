// Devices taking an update from a real nginx: what the first and second starts fetch and run, failing
// servers, corrupt bundles, hostile entry names and the screen's megabyte count.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/FileRead.h"
#include "hotupdate/IMD5.h"
#include "integration/HotUpdateSupport.h"

using namespace HotUpdateTest;

namespace {

// Runs the real executable against nginx and judges it by the text it prints, the requests nginx
// logged and the files left in P. A test packs version 1 into S, publishes another tree below the
// served base, starts the server and then the device. Pack, Publish, Serve and Start share the
// fixture's folders, so content must be published before the start that should see it, and Serve
// must come before Start, which asks nginx for its URL. The server and P outlive a single start,
// which lets a test publish again and see what the device kept.
const std::string kInitBundle = "AssetBundles/Android/lua/init.lua.bytes.ab";

// Version 1 is packed with the application; version 2 changes Init.lua, adds a resource bundle and
// brings new art and tips.
Source Version(int v) {
    Source source;
    source.scripts["Init.lua"] = InitScript("v" + std::to_string(v));
    source.scripts["util.lua"] = "return { answer = 42 }\n";
    source.resources["ui"]["greeting.txt"] = "hello";
    // Version 3 takes this branch too: against version 2 its Init.lua, spark text and tips differ,
    // while util.lua, the ui bundle and the background stay the same.
    if (v >= 2) {
        source.resources["fx"]["spark.txt"] = "spark v" + std::to_string(v);
        source.background = "2|null";
        source.tips = "new tip " + std::to_string(v);
    }
    return source;
}

class HotUpdateRun : public Content {
protected:
    // S holds version 1; the server publishes version `v`.
    void PackAndPublish(int v, bool hotUpdateOn = true) {
        // S gets version 1 whatever `v` is, so a run that prints "scripts v1" is running the
        // packed scripts and not something it fetched.
        Pack(Version(1), S);
        Pack(Version(v), dir / "tree");
        Publish(dir / "tree", hotUpdateOn);
    }
    // Counts script and resource bundles together over everything logged since the server started
    // or since ClearLog. Manifests and hotfix art lie under other paths and do not add to it.
    size_t BundleRequests() const {
        return nginx->CountRequests("/AssetBundles/Android/lua/") +
               nginx->CountRequests("/AssetBundles/Android/Bundles/");
    }
};

}  // namespace

TEST_F(HotUpdateRun, TheFirstStartFetchesWhatDiffersAndTheSecondNothingBothRunTheNewScripts) {
    PackAndPublish(2);
    Serve();

    RunResult first = Start();

    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Count(first.output, "scripts v2"), 1u) << first.output;
    // Versions 1 and 2 differ in two bundles, the one for Init.lua and the new fx. util.lua and ui
    // are the same in both and must not be fetched.
    EXPECT_EQ(Count(first.output, "CheckFile Success....."), 2u) << first.output;
    EXPECT_EQ(nginx->CountRequests(ServerPath(kInitBundle)), 1u);
    EXPECT_EQ(nginx->CountRequests(ServerPath("AssetBundles/Android/Bundles/fx.ab")), 1u);
    // The two counts above already account for both requests, so a total of 2 means no unchanged
    // bundle was asked for.
    EXPECT_EQ(BundleRequests(), 2u);
    EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), ReadFile(R() / "LuaConfig.xml"));
    EXPECT_EQ(ReadFile(P / "ResConfig.xml"), ReadFile(R() / "ResConfig.xml"));
    EXPECT_EQ(ReadFile(P / kInitBundle), ReadFile(R() / kInitBundle));
    EXPECT_EQ(ReadFile(P / "AssetBundles/ResManifest.bin"), ReadFile(R() / "AssetBundles/ResManifest.bin"));
    EXPECT_EQ(ReadFile(P / "hotfixchannel/ensaro/hotfixtexture.ab"),
              ReadFile(R() / "hotfixchannel/ensaro/hotfixtexture.ab"));
    // The names ending in New must be gone once the update has succeeded; the server's bytes are
    // then under the lasting names checked above.
    EXPECT_FALSE(fs::exists(P / "LuaConfigNew.xml"));
    EXPECT_FALSE(fs::exists(P / "AssetBundles/LuaManifestNew.txt"));

    RunResult second = Start();

    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(Count(second.output, "scripts v2"), 1u) << second.output;
    EXPECT_EQ(Count(second.output, "Finished Download"), 0u) << second.output;
    // The log was not cleared between the starts, so a total that is still 2 means the second
    // start asked for no bundle.
    EXPECT_EQ(BundleRequests(), 2u);
}

struct Failing {
    const char* name;
    std::string location;  // an nginx location block for the changed script bundle; "" removes the file
    const char* error;     // part of the logged failure
    size_t requests = 2;   // what nginx sees of the two transfers
};

class HotUpdateFailingServer : public HotUpdateRun, public ::testing::WithParamInterface<Failing> {};

TEST_P(HotUpdateFailingServer, TwoTransfersThenTheRetryPanelAndNothingPromoted) {
    PackAndPublish(2);
    // The bundle goes after Publish, so the published manifest still lists it and the device asks
    // for a file that nginx answers with 404.
    if (GetParam().location.empty()) fs::remove(R() / kInitBundle);
    Serve(GetParam().location);

    RunResult r = Start();

    // The text stops before the version number, so it matches v1 and v2 alike: after the failure
    // no scripts run, not even the packed ones.
    EXPECT_EQ(Count(r.output, "scripts v"), 0u) << r.output;
    EXPECT_EQ(Count(r.output, "二次下载.................................."), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "failed twice; the update stops"), 1u) << r.output;
    EXPECT_NE(r.output.find(GetParam().error), std::string::npos) << r.output;
    EXPECT_EQ(nginx->CountRequests(ServerPath(kInitBundle)), GetParam().requests);
    // The scripts come first: the pass stops before the resource bundle.
    EXPECT_EQ(nginx->CountRequests("/AssetBundles/Android/Bundles/"), 0u);
    // P holds the manifest of S, byte for byte, so the server's newer one did not replace it.
    // Otherwise P would claim a bundle it never received.
    EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), ReadFile(S / "LuaConfig.xml"));
    EXPECT_FALSE(fs::exists(P / kInitBundle));
    EXPECT_FALSE(fs::exists(P / "AssetBundles/LuaManifest.txt"));

    // Hot update switched off: the device runs what it had.
    Publish(dir / "tree", false);
    // P is as the failed run left it and nginx still has its failing location, so this also shows
    // that the failure did not spoil P for later starts.
    RunResult later = Start();
    EXPECT_EQ(Count(later.output, "scripts v1"), 1u) << later.output;
}

// An empty location selects the removed file; the other two keep the file and override its exact
// URL. 444 is nginx's own code for closing the connection without an answer, so that case expects
// "cannot fetch" where the others expect a status number.
INSTANTIATE_TEST_SUITE_P(
    Servers, HotUpdateFailingServer,
    ::testing::Values(Failing{"NotFound", "", "404"},
                      Failing{"ServerError",
                              "location = /android_vosk/android_vosk/" + kInitBundle + " { return 500; }",
                              "500"},
                      Failing{"ResetConnection",
                              "location = /android_vosk/android_vosk/" + kInitBundle + " { return 444; }",
                              "cannot fetch",
                              // libcurl sends a request again, once, when a reused connection closes
                              // before any answer; the second transfer starts on a fresh connection.
                              3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotUpdateRun, ABundleThatNeverMatchesLeavesThePreviousUpdateInPlaceAndRunning) {
    PackAndPublish(2);
    Serve();
    // Everything below compares against version 2 in P, so the test stops here if that update did
    // not arrive.
    ASSERT_EQ(Count(Start().output, "scripts v2"), 1u);
    const std::string taken = ReadFile(P / kInitBundle);
    const std::string takenManifest = ReadFile(P / "LuaConfig.xml");

    Pack(Version(3), dir / "tree3");
    Publish(dir / "tree3");
    // Overwritten after Publish, so the manifest keeps the digest of the real bundle and each
    // download of these bytes fails the comparison.
    WriteFile(R() / kInitBundle, "these bytes match no digest");
    // Drops the requests of the version 2 update, so the count of 2 below covers this start's
    // attempts alone.
    nginx->ClearLog();

    RunResult r = Start();

    EXPECT_EQ(Count(r.output, "CheckFile Failed....."), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "does not match its manifest entry twice"), 1u) << r.output;
    EXPECT_EQ(nginx->CountRequests(ServerPath(kInitBundle)), 2u);
    EXPECT_EQ(Count(r.output, "scripts v"), 0u) << r.output;
    EXPECT_EQ(ReadFile(P / kInitBundle), taken);
    EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), takenManifest);

    Publish(dir / "tree3", false);
    // With updates off the device prints v2, not the v1 packed in S: what P took earlier wins over
    // the packed content.
    RunResult later = Start();
    EXPECT_EQ(Count(later.output, "scripts v2"), 1u) << later.output;
}

TEST_F(HotUpdateRun, AHostileEntryNameWritesNothingOutsideTheDataFolder) {
    PackAndPublish(2);
    // An entry that would climb from P/AssetBundles/Android to the folder above the test's own, served
    // where the URL's dot segments lead, with the right digest.
    const std::string outsideName = "vantra-outside-" + std::to_string(::getpid());
    // Four steps up from P/AssetBundles/Android pass AssetBundles, P and `dir` and end in the
    // parent of `dir`. In the URL the same four steps climb from
    // /android_vosk/android_vosk/AssetBundles/Android to the server's root, which is why the file
    // is written straight into `base`.
    const std::string hostile = "../../../../" + outsideName;
    const std::string bytes = "planted";
    WriteFile(base / (outsideName + ".ab"), bytes);
    std::string manifest = ReadFile(R() / "LuaConfig.xml");
    // The size 7 and the AssetBundleMD5 are those of "planted", so a check of the downloaded bytes
    // against them would not be what stops this entry.
    std::string entry = "  <Resource ResourceType=\"Android\" ResourceName=\"" + hostile +
                        "\" ResourceMD5=\"x\" ResourceSize=\"7\" AssetBundleMD5=\"" + IMD5::GetMD5(bytes) +
                        "\" />\n";
    // If the closing tag were not found, insert would throw std::out_of_range, so a changed
    // manifest format fails the test instead of quietly dropping the entry.
    manifest.insert(manifest.find("</LuaConfig>"), entry);
    WriteFile(R() / "LuaConfig.xml", manifest);
    Serve();

    RunResult r = Start();

    EXPECT_NE(r.output.find("names the entry \"" + hostile + "\", which cannot be a file"), std::string::npos)
        << r.output;
    EXPECT_EQ(Count(r.output, "scripts v"), 0u) << r.output;
    // One bad name refuses the whole update before any transfer: the honest changed bundles are
    // not requested either.
    EXPECT_EQ(BundleRequests() + nginx->CountRequests(outsideName), 0u);
    EXPECT_FALSE(fs::exists(dir.parent_path() / (outsideName + ".ab")));
    EXPECT_EQ(ReadFile(P / "LuaConfig.xml"), ReadFile(S / "LuaConfig.xml"));
}

class HotUpdateCount : public HotUpdateRun, public ::testing::WithParamInterface<int> {};

TEST_P(HotUpdateCount, MoreThanThirtyChangedFilesShowMegabytes) {
    const int changed = GetParam();
    // Both sources start from version 1, so no resource bundle differs. The changed files are the
    // changed - 1 modules, whose text carries "one" or "two", and Init.lua: for 31 that is 30
    // modules and one Init.lua.
    Source one = Version(1), two = Version(1);
    AddModules(one, changed - 1, 200, "one");
    AddModules(two, changed - 1, 200, "two");
    two.scripts["Init.lua"] = InitScript("v2");
    Pack(one, S);
    Pack(two, dir / "tree");
    Publish(dir / "tree");
    Serve();

    RunResult r = Start();

    EXPECT_EQ(Count(r.output, "scripts v2"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "CheckFile Success....."), static_cast<size_t>(changed));
    if (changed > 30) {
        EXPECT_NE(r.output.find("progress text:正在下载更新   "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("progress text:正在加载"), std::string::npos);
    } else {
        EXPECT_NE(r.output.find("progress text:正在加载"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("progress text:正在下载更新"), std::string::npos);
    }
}

// The values sit on either side of the limit: 30 changed files must still show the plain loading
// text, 31 the download text.
INSTANTIATE_TEST_SUITE_P(Files, HotUpdateCount, ::testing::Values(30, 31));
