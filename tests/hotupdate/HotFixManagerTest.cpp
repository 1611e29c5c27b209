// The hot-update driver end to end over file:// content: what a run fetches, compares, verifies, promotes
// and starts, and what a failed run leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DriverFixture.h"
#include "hotupdate/HotFixManager.h"
#include "support/EndedProcess.h"

using namespace DriverTest;

namespace {

// The order is part of the expectation and is not ascending: 0.1 follows 0.2, and the closing 0
// follows the full bar, just before the comparison's own values begin.
const std::vector<float> kRunProgress = {0, 0.2f, 0.1f, 0.3f, 0.5f, 0.7f, 0.8f, 0.9f, 1.0f, 0};
const std::vector<float> kCompareProgress = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

// The first list is taken by value, so appending to it leaves the shared constants unchanged for
// the next test.
std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Three entries should be fetched: lua/b because its "m1" became "m2", and lua/c and
// art/new.bundle because the package does not list them. lua/a and ui.bundle are equal on both
// sides and must not appear in the log at all.
TEST_F(Driver, FirstStartDownloadsOnlyWhatDiffersFromThePackagedManifests) {
    Pack({{"lua/a", "A1", "m1"}, {"lua/b", "B1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/a", "A1", "m1"}, {"lua/b", "B2", "m2"}, {"lua/c", "C2", "m2"}},
            {{"ui.bundle", "U1", "m1"}, {"art/new.bundle", "N2", "m2"}});

    ASSERT_GT(RunOnce(), 0);

    EXPECT_TRUE(LuaStarted());
    EXPECT_EQ(log.Count("Finished Download....file://" + (R() / "AssetBundles/Android/lua/b.ab").string()),
              1);
    EXPECT_EQ(log.Count("CheckFile Success....."), 3);  // lua/b, lua/c, art/new.bundle
    EXPECT_FALSE(log.Contains("lua/a.ab"));
    EXPECT_FALSE(log.Contains("ui.bundle"));
    // Scripts land directly below the platform folder with ".ab" added to the entry name; resource
    // bundles go below a further "Bundles" folder and keep their name as it is.
    const fs::path bundles = fs::path(P()) / "AssetBundles/Android";
    EXPECT_EQ(Read(bundles / "lua/b.ab"), "B2");
    EXPECT_EQ(Read(bundles / "lua/c.ab"), "C2");
    EXPECT_EQ(Read(bundles / "Bundles/art/new.bundle"), "N2");
    // An unchanged bundle is not copied out of the package, so its absence here is the expected
    // state.
    EXPECT_FALSE(Exists(bundles / "lua/a.ab"));
    // Promoted: the server's manifests are the device's, nothing fetched is left beside them.
    EXPECT_EQ(Read(fs::path(P()) / "LuaConfig.xml"), Read(R() / "LuaConfig.xml"));
    EXPECT_EQ(Read(fs::path(P()) / "ResConfig.xml"), Read(R() / "ResConfig.xml"));
    EXPECT_FALSE(Exists(fs::path(P()) / "LuaConfigNew.xml"));
    EXPECT_FALSE(Exists(fs::path(P()) / "ResConfigNew.xml"));
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/LuaManifest.txt"), "Init\n");
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/ResManifest.bin"), "table");
    EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles/LuaManifestNew.txt"));
    EXPECT_EQ(Read(fs::path(P()) / "hotfixchannel" / GlobalDefine::ChannelStr() / "hotfixtexture.ab"), "art");
    // The message is total size, file count and whether to show megabytes. The three contents
    // "B2", "C2" and "N2" have two bytes each, which gives "6;3;false".
    EXPECT_EQ(screen->Count("StartCheck " + std::to_string(2 + 2 + 2) + ";3;false"), 1u);
    EXPECT_EQ(screen->Count("UpdateCheck 3"), 1u);
    // The bar: the run, the comparison, the completion's full bar, then the bootstrap's first step.
    std::vector<float> head(screen->progress.begin(), screen->progress.begin() + 15);
    // The head holds 15 values, the ten of kRunProgress and then the five of kCompareProgress;
    // what the bootstrap reports after them is left out of the comparison.
    EXPECT_EQ(head, Concat(kRunProgress, kCompareProgress));
    EXPECT_EQ(screen->Count("ResetProgress 1"), 1u);
}

// The first run promotes the server's manifests to the device, so the second compares equal lists.
// The log is not cleared between the runs, which is why the counts below are totals over both.
TEST_F(Driver, ASecondRunWithNothingNewDownloadsNothing) {
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/a", "A2", "m2"}}, {{"ui.bundle", "U1", "m1"}});
    ASSERT_GT(RunOnce(), 0);
    ASSERT_EQ(log.Count("CheckFile Success....."), 1);
    // The condition stays false, so stepping goes on to the limit of 20. Without this, late
    // progress from the first bootstrap could land in the list cleared on the next line and shift
    // the 15 values compared below.
    StepUntil([] { return false; }, 20);  // the first run's bootstrap ends
    screen->progress.clear();
    // With the first run's copy gone, the module list found at the end can only have been put
    // there by the second run.
    fs::remove(fs::path(P()) / "AssetBundles/LuaManifest.txt");

    ASSERT_GT(RunOnce(), 0);

    // Still the single success of the first run: the second verified no further bundle.
    EXPECT_EQ(log.Count("CheckFile Success....."), 1);
    EXPECT_EQ(log.Count(kLoadStart), 2);
    std::vector<float> head(screen->progress.begin(), screen->progress.begin() + 15);
    EXPECT_EQ(head, Concat(kRunProgress, kCompareProgress));
    // With nothing to fetch, this run's module list still goes into place.
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/LuaManifest.txt"), "Init\n");
}

TEST_F(Driver, HotUpdateOffStartsTheBootstrapWithoutAnyRequest) {
    // The server does have a newer lua/a, so the missing downloads below result from this switch
    // and not from equal manifests.
    FakeMain::OpenHotFix(false);
    Publish({{"lua/a", "A2", "m2"}}, {{"ui.bundle", "U1", "m1"}});

    ASSERT_GT(RunOnce(), 0);

    EXPECT_TRUE(LuaStarted());
    EXPECT_FALSE(log.Contains("Finished Download"));
    EXPECT_FALSE(Exists(fs::path(P()) / "LuaConfigNew.xml"));
    EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles"));
    // Only the first two values are compared: the run reports 0 and 0.2 and then goes to the
    // bootstrap without the comparison steps.
    std::vector<float> head(screen->progress.begin(), screen->progress.begin() + 2);
    EXPECT_EQ(head, (std::vector<float>{0, 0.2f}));
}

TEST_F(Driver, ABundleThatNeverVerifiesStopsTheRunAndKeepsTheDeviceAsItWas) {
    Pack({{"lua/a", "A1", "m1"}, {"lua/b", "B1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    // An older lua/b is already on the device, so the test can tell whether a failed download
    // overwrites a working file.
    Write(fs::path(P()) / "AssetBundles/Android/lua/b.ab", "B1");
    // The 32 letters F stand where the expected checksum goes, so the served bytes of lua/b do not
    // match on either transfer. The order matters too: lua/a comes before the failure and lua/c
    // after it.
    Publish({{"lua/a", "A2", "m2"}, {"lua/b", "B2", "m2", std::string(32, 'F')}, {"lua/c", "C2", "m2"}},
            {{"ui.bundle", "U1", "m1"}});

    ASSERT_GT(RunOnce(), 0);

    EXPECT_FALSE(LuaStarted());
    EXPECT_EQ(screen->Count("ShowTipsPanel"), 1u);
    EXPECT_TRUE(HotFixManager::downFailed);
    // One first transfer and one repeat, matching the single second-download line checked next;
    // after that the run gives up.
    EXPECT_EQ(log.Count("Finished Download....file://" + (R() / "AssetBundles/Android/lua/b.ab").string()),
              2);
    EXPECT_EQ(log.Count("二次下载.................................."), 1);
    EXPECT_EQ(log.Count("------------------> DownloadFinished"), 0);  // the pass stops before lua/c
    EXPECT_FALSE(log.Contains("lua/c.ab"));
    // The bundle verified before the failure stays; the failing one is untouched; nothing promoted.
    const fs::path bundles = fs::path(P()) / "AssetBundles/Android/lua";
    EXPECT_EQ(Read(bundles / "a.ab"), "A2");
    EXPECT_EQ(Read(bundles / "b.ab"), "B1");
    // Exactly a.ab and b.ab are in the folder, so the two failed transfers left no temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(bundles), fs::directory_iterator()), 2);
    // The device still holds the packaged manifest. Had the server's been promoted, the next
    // comparison would take lua/b and lua/c as up to date although they were not delivered.
    EXPECT_EQ(Read(fs::path(P()) / "LuaConfig.xml"), Read(fs::path(S()) / "LuaConfig.xml"));
    EXPECT_TRUE(Exists(fs::path(P()) / "LuaConfigNew.xml"));
    EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles/LuaManifest.txt"));
    // Failed transfers are recorded under their full source address, not under the entry name.
    EXPECT_EQ(HotFixManager::_failedDic.count("file://" + (R() / "AssetBundles/Android/lua/b.ab").string()),
              1u);
}

TEST_F(Driver, ABundleCorruptOnceVerifiesOnItsSecondTransfer) {
    // The good and the bad content are both 13 bytes long, so a check of the length alone could
    // not tell them apart.
    const std::string good = "B2 good bytes";
    Pack({{"lua/b", "B1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/b", good, "m2"}}, {{"ui.bundle", "U1", "m1"}});
    const fs::path served = R() / "AssetBundles/Android/lua/b.ab";
    // This overwrites the served file after Publish, so the manifest describes the good bytes
    // while the first transfer delivers the bad ones.
    Write(served, "B2 bad bytes!");
    // The server mends the file as soon as the first transfer is found corrupt.
    Engine::Debug::SetLogCallback([&](const std::string& m, const std::string& t, Engine::LogType type) {
        // This callback takes over the log for the rest of the test, so it has to record the lines
        // itself; the counts below are read from log.lines.
        log.lines.push_back({m, t, type});
        if (m == "CheckFile Failed.....") Write(served, good);
    });

    ASSERT_GT(RunOnce(), 0);

    EXPECT_TRUE(LuaStarted());
    EXPECT_EQ(log.Count("CheckFile Failed....."), 1);
    EXPECT_EQ(log.Count("CheckFile Success....."), 1);
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/Android/lua/b.ab"), good);
    // A file that verifies on its second transfer must not remain listed as failed.
    EXPECT_TRUE(HotFixManager::_failedDic.empty());
    // 30 files or fewer: the screen's count is not advanced for a file that took two transfers.
    EXPECT_EQ(screen->Count("UpdateCheck 1"), 0u);
}

TEST_F(Driver, ServerManifestsMissingShowTheRetryPanelAndRemoveEarlierFetchedCopies) {
    // Publish is not called in this test, so the server folder has no manifests to fetch.
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    // A manifest fetched by an earlier run must not stand in for one this run could not fetch.
    Write(fs::path(P()) / "LuaConfigNew.xml", ManifestXml("LuaConfig", {{"lua/a", "A9", "m9"}}));
    Write(fs::path(P()) / "ResConfigNew.xml", ManifestXml("ResConfig", {{"ui.bundle", "U1", "m1"}}));

    ASSERT_GT(RunOnce(), 0);

    EXPECT_EQ(screen->Count("ShowTipsPanel"), 1u);
    EXPECT_FALSE(LuaStarted());
    // The earlier copy is gone even though nothing replaced it. Had it stayed, its "m9" entry for
    // lua/a would have looked like an update offered by the server.
    EXPECT_FALSE(Exists(fs::path(P()) / "LuaConfigNew.xml"));
    EXPECT_TRUE(log.Contains("hot update: cannot fetch file://"));
}

TEST_F(Driver, HostileEntryNamesAreRefusedBeforeAnythingIsFetched) {
    // As written in the XML: "&#10;" and "&#9;" are a line feed and a tab in the name.
    const char* names[] = {"/tmp/escape", "lua/../../escape", "lua//a", "lua/./a", "lua\\a",
                           "lua/a&#10;b", "lua/&#9;a",        "..",     "lua/"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
        // The valid entry lua/ok comes first on purpose: one refused name has to stop the whole
        // run, so not even the entries listed before it may be fetched.
        Publish({{"lua/ok", "OK", "m2"}, {name, "EVIL", "m2", "", "", false}}, {{"ui.bundle", "U1", "m1"}});
        // Calls and log lines pile up across the loop, so both are emptied to make the checks
        // below speak for this name only.
        screen->calls.clear();
        log.lines.clear();

        ASSERT_GT(RunOnce(), 0);

        EXPECT_EQ(screen->Count("ShowTipsPanel"), 1u);
        EXPECT_FALSE(LuaStarted());
        EXPECT_FALSE(log.Contains("Finished Download"));
        EXPECT_TRUE(log.Contains("which cannot be a file"));
        EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles/Android/lua/ok.ab"));
        EXPECT_EQ(Read(fs::path(P()) / "LuaConfig.xml"), Read(fs::path(S()) / "LuaConfig.xml"));
    }
    // From AssetBundles/Android, "lua/../../escape" climbs two folders and comes down one level
    // above Android, which is the path checked here.
    EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles/escape.ab"));
    // The absolute name would ignore the device folder altogether, so its target is checked
    // separately.
    EXPECT_FALSE(Exists("/tmp/escape.ab"));
}

TEST_F(Driver, MoreThanThirtyChangedFilesCountInMegabytes) {
    struct Case {
        int files;
        const char* show;
    };
    // The two cases sit on either side of the limit: 30 files still report "false", 31 are the
    // first to report "true".
    for (Case c : {Case{30, "false"}, Case{31, "true"}}) {
        SCOPED_TRACE(c.files);
        std::vector<Bundle> scripts;
        // The marker contains the case's file count, "m30" or "m31", so no entry equals the
        // packaged "old". Each content is one byte, which makes the total size equal the number of
        // files, as in "31;31;true".
        for (int i = 0; i < c.files; ++i)
            scripts.push_back({"lua/s" + std::to_string(i), "x", "m" + std::to_string(c.files)});
        Pack({{"lua/s0", "x", "old"}}, {{"ui.bundle", "U1", "m1"}});
        // The first case promoted its own manifest to the device. Removing it makes the second
        // case begin from the packaged one again.
        fs::remove(fs::path(P()) / "LuaConfig.xml");
        Publish(scripts, {{"ui.bundle", "U1", "m1"}});
        screen->calls.clear();

        ASSERT_GT(RunOnce(), 0);

        EXPECT_EQ(screen->Count("StartCheck " + std::to_string(c.files) + ";" + std::to_string(c.files) +
                                ";" + c.show),
                  1u);
        EXPECT_EQ(HotFixManager::isShowDown, c.files > 30);
        // The last count equals the number of files in both cases: the screen is sent files done,
        // and the megabyte display is derived from that.
        EXPECT_EQ(screen->Count("UpdateCheck " + std::to_string(c.files)), 1u);
    }
}

TEST_F(Driver, ASizeThatIsNotDecimalCountsNothingWithAWarning) {
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/a", "A2", "m2", "", "12kB"}, {"lua/b", "B2", "m2", "", "100"}},
            {{"ui.bundle", "U1", "m1"}});

    ASSERT_GT(RunOnce(), 0);

    // "12kB" is not read as 12: lua/a adds 0 and lua/b adds 100.
    EXPECT_EQ(HotFixManager::updateSize, 100);
    EXPECT_TRUE(log.Contains("\"lua/a\" has the size \"12kB\""));
    // A bad size affects only the displayed total; the update itself goes through.
    EXPECT_TRUE(LuaStarted());
}

TEST_F(Driver, AnEmptyDeviceManifestDownloadsEverythingForTheRestOfTheProcess) {
    Pack({{"lua/a", "A1", "m1"}}, {});  // zero resource entries
    Publish({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});

    ASSERT_GT(RunOnce(), 0);
    // A manifest without entries gives no basis for a comparison, so the run switches to fetching
    // everything. That is why lua/a is downloaded although it is the same on both sides, giving
    // two files with ui.bundle.
    EXPECT_TRUE(GlobalDefine::isDownAll());
    EXPECT_EQ(log.Count("CheckFile Success....."), 2);
    // The device's manifests are now whole and equal to the server's; the flag still holds.
    ASSERT_GT(RunOnce(), 0);
    // The log still holds the first run's two successes; the second run fetches the same two files
    // again, 2 + 2 = 4.
    EXPECT_EQ(log.Count("CheckFile Success....."), 4);
}

TEST_F(Driver, ARunStartedDuringAnotherStartsWhenItEnds) {
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/a", "A2", "m2"}}, {{"ui.bundle", "U1", "m1"}});

    // Both runs are started before any stepping, so the second meets the first while it is still
    // under way and has to wait.
    main->StartCoroutine(HotFixManager::HotFixStart());
    main->StartCoroutine(HotFixManager::HotFixStart());
    // Each run that reaches the bootstrap logs kLoadStart once, so two of them mean that the
    // waiting run has also come to its end.
    ASSERT_GT(StepUntil([&] { return log.Count(kLoadStart) == 2; }, 300), 0);

    EXPECT_TRUE(log.Contains("a run is under way; this run starts when it ends"));
    // The second run began after the first had promoted: it found nothing to fetch.
    EXPECT_EQ(log.Count("CheckFile Success....."), 1);
    EXPECT_EQ(screen->Count("UpdateLabelProgress 游戏初始化"), 2u);
    // Positions are stored as index plus one, so 0 can mean "not seen yet"; the conditional
    // assignment puts the first match into first and later ones into second.
    size_t first = 0, second = 0;
    for (size_t i = 0; i < screen->calls.size(); ++i)
        if (screen->calls[i] == "UpdateLabelProgress 游戏初始化") (first ? second : first) = i + 1;
    // Each match overwrites finished, so it ends as the last "ResetProgress 1". The two
    // comparisons therefore demand that the first run's completion lies between the two starts and
    // that no such call follows the second start.
    size_t finished = 0;
    for (size_t i = 0; i < screen->calls.size(); ++i)
        if (screen->calls[i] == "ResetProgress 1") finished = i + 1;
    EXPECT_LT(first, finished);
    EXPECT_LT(finished, second);
}

TEST_F(Driver, TemporaryFilesOfAKilledProcessAreRemovedWhenARunStarts) {
    // The id belongs to a process that has already ended, so these files cannot be the work in
    // progress of a running one.
    const std::string dead = std::to_string(TestSupport::EndedProcessId());
    // The paths cover the device root, a bundle folder and a channel folder, so the removal has to
    // search below the root. The third name is a temporary file of a temporary file, with two
    // suffixes one after the other.
    const fs::path leftovers[] = {
        fs::path(P()) / (".LuaConfigNew.xml.tmp-" + dead + "-1"),
        fs::path(P()) / "AssetBundles/Android/lua" / (".b.ab.tmp-" + dead + "-7"),
        fs::path(P()) / "AssetBundles/Android/lua" / ("..b.ab.tmp-" + dead + "-7.tmp-" + dead + "-8"),
        fs::path(P()) / "hotfixchannel/x" / (".hotfixtexture.ab.tmp-" + dead + "-2"),
    };
    for (const auto& path : leftovers) Write(path, "partial");
    // It looks similar, but "notes" stands where the real names have a process id and a counter,
    // so the removal must leave it alone.
    const fs::path kept = fs::path(P()) / "AssetBundles/Android/lua/.b.ab.tmp-notes";
    Write(kept, "not a temporary name");
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    // Both sides list the same bundle, so the leftovers in the lua folder cannot vanish as a side
    // effect of a new download there.
    Publish({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});

    ASSERT_GT(RunOnce(), 0);

    for (const auto& path : leftovers) EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(Exists(kept));
}

class DriverOnIos : public Driver {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the platform is already changed
    // when SetUp and the test body run; the base class's constructor has run by then.
    DriverOnIos() { platform = Engine::RuntimePlatform::IPhonePlayer; }
};

TEST_F(DriverOnIos, DownloadsLandInThePlatformFolderFromTheServersAndroidFolder) {
    Pack({{"lua/a", "A1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/a", "A2", "m2"}}, {{"ui.bundle", "U2", "m2"}});

    ASSERT_GT(RunOnce(), 0);

    EXPECT_TRUE(LuaStarted());
    // Only the target folder follows the platform. The source stays the server's Android folder,
    // as the log check at the end of this test shows.
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/iOS/lua/a.ab"), "A2");
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/iOS/Bundles/ui.bundle"), "U2");
    EXPECT_FALSE(Exists(fs::path(P()) / "AssetBundles/Android"));
    EXPECT_TRUE(
        log.Contains("Finished Download....file://" + (R() / "AssetBundles/Android/lua/a.ab").string()));
}
