// The resource kit's loaders: holding and releasing assets and bundles, dependencies, folders, async order.
#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "resources/KitFixture.h"

using namespace ResTest;
using Engine::Asset;
using Engine::Ref;

// Checks how loaders taken from the catalog share bundles and assets: what is held by several
// loaders lives until the last of them recycles. Tests write bundles into the fixture's folders,
// publish the table and facts with Configure, then load through one or more loaders. Outcomes are
// read from Ref handles, which turn false once their asset is gone, and from the catalog's counts
// of open bundles, opened files and kept reads. Async tests queue with AddLoad, start with
// LoadAsync and then step the world, since listeners are expected from those steps and not from
// inside the call.
TEST_F(KitTest, AnAssetSharedByTwoLoadersLivesUntilBothRecycle) {
    Bundle("ui.ab", {{"a.txt", "A"}, {"b.txt", "B"}});
    Configure();
    auto one = catalog.AllocLoader();
    auto two = catalog.AllocLoader();
    Ref<Asset> a1 = one->LoadAsset("a.txt");
    Ref<Asset> a2 = two->LoadAsset("a.txt");
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1.get(), a2.get());
    EXPECT_EQ(one->LoadAsset("a.txt"), a1.get());  // a second load by one loader is the same hold
    Ref<Asset> b = two->LoadAsset("b.txt");
    // a.txt has two holders and b.txt only the second loader, so this takes away one of a.txt's
    // holds and nothing may die yet.
    catalog.Recycle(*one);
    EXPECT_TRUE(a1) << "still held by the second loader";
    EXPECT_TRUE(catalog.IsOpen("ui.ab"));
    catalog.Recycle(*two);
    EXPECT_FALSE(a1);
    EXPECT_FALSE(b);
    EXPECT_FALSE(catalog.IsOpen("ui.ab"));
}

TEST_F(KitTest, AnAssetOnlyOneLoaderHeldIsReleasedWithItWhileTheBundleStaysOpen) {
    Bundle("ui.ab", {{"a.txt", "A"}, {"b.txt", "B"}});
    Configure();
    auto one = catalog.AllocLoader();
    auto two = catalog.AllocLoader();
    Ref<Asset> a = one->LoadAsset("a.txt");
    Ref<Asset> b = two->LoadAsset("b.txt");
    catalog.Recycle(*one);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_TRUE(catalog.IsOpen("ui.ab"));
    // The bundle is still open here, so the null comes from the loader's own state and not from a
    // failed lookup.
    EXPECT_EQ(one->LoadAsset("a.txt"), nullptr) << "a recycled loader is inert";
    auto three = catalog.AllocLoader();
    // The first a.txt was released while ui.ab stayed open, so the asset has to be made again from
    // the open bundle.
    EXPECT_EQ(TextOf(three->LoadAsset("a.txt")), "A") << "loaded anew";
}

TEST_F(KitTest, ADependencyIsOpenedWithItsDependentAndReleasedWithIt) {
    Bundle("common.ab", {{"font.txt", "F"}});
    Bundle("ui.ab", {{"panel.txt", "P"}}, false, {"common.ab"});
    Configure();
    auto loader = catalog.AllocLoader();
    ASSERT_TRUE(loader->LoadAsset("panel.txt"));
    EXPECT_TRUE(catalog.IsOpen("common.ab"));
    auto other = catalog.AllocLoader();
    // Gives common.ab a holder of its own beside ui.ab, so recycling the first loader must close
    // one bundle and leave the other.
    Ref<Asset> font = other->LoadAsset("font.txt");
    catalog.Recycle(*loader);
    EXPECT_FALSE(catalog.IsOpen("ui.ab"));
    EXPECT_TRUE(catalog.IsOpen("common.ab")) << "another loader holds it";
    EXPECT_TRUE(font);
    catalog.Recycle(*other);
    EXPECT_EQ(catalog.openCount(), 0u);
}

TEST_F(KitTest, ADependencyCycleIsHarmless) {
    // The ring runs a.ab to b.ab to c.ab and back to a.ab, so following dependencies has to stop
    // at a bundle already being opened.
    Bundle("a.ab", {{"a.txt", "A"}}, false, {"b.ab"});
    Bundle("b.ab", {{"b.txt", "B"}}, false, {"c.ab"});
    Bundle("c.ab", {{"c.txt", "C"}}, false, {"a.ab"});
    Configure();
    auto loader = catalog.AllocLoader();
    EXPECT_EQ(TextOf(loader->LoadAsset("a.txt")), "A");
    EXPECT_EQ(TextOf(loader->LoadAsset("c.txt")), "C");
    EXPECT_EQ(catalog.openCount(), 3u);
    EXPECT_EQ(catalog.filesOpened(), 3u) << "each bundle of the cycle opened once";
    catalog.Recycle(*loader);
    // Bundles of the ring that kept each other open would leave this count at 3 after their only
    // loader is gone.
    EXPECT_EQ(catalog.openCount(), 0u);
}

TEST_F(KitTest, AMissingDependencyStillOpensItsDependentWithAnErrorLine) {
    Bundle("ui.ab", {{"panel.txt", "P"}}, false, {"gone.ab"});
    Configure();
    auto loader = catalog.AllocLoader();
    EXPECT_EQ(TextOf(loader->LoadAsset("panel.txt")), "P");
    // Fatal on purpose: the next line reads errors[0], which must exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("gone.ab"), std::string::npos);
}

TEST_F(KitTest, BundlesAreReadFromPBeforeS) {
    Bundle("ui.ab", {{"a.txt", "from S"}});
    // Both folders hold a ui.ab with a different text, so the text tells which copy was read.
    // only-s.ab has no copy in P and covers the fall back to S.
    WriteFile(pers() / "ui.ab", BundleBytes({{"a.txt", "from P"}}));
    Bundle("only-s.ab", {{"s.txt", "S"}});
    Configure();
    auto loader = catalog.AllocLoader();
    EXPECT_EQ(TextOf(loader->LoadAsset("a.txt")), "from P");
    EXPECT_EQ(TextOf(loader->LoadAsset("s.txt")), "S");
}

TEST_F(KitTest, LoadsThatFindNothing) {
    Bundle("ui.ab", {{"a.txt", "A"}});
    // The table knows this bundle but no file is written for it, so lost.txt passes the table
    // lookup and fails at the bundle, while nope.txt fails at the lookup.
    table.AddBundle("missing.ab");
    table.Add("lost.txt", "missing.ab");
    Configure();
    auto loader = catalog.AllocLoader();
    EXPECT_EQ(loader->LoadAsset("nope.txt"), nullptr) << "not in the table";
    EXPECT_EQ(loader->LoadAsset("lost.txt"), nullptr) << "its bundle is in no folder";
    EXPECT_EQ(loader->LoadAsset("a.txt", Engine::AssetKind::Texture), nullptr) << "another kind";
    EXPECT_EQ(loader->LoadSprite("a.txt"), nullptr) << "not a texture";
    // Two of the loads above name ui.ab, which does exist, so a load refused for its kind must not
    // leave that bundle open either.
    EXPECT_EQ(catalog.openCount(), 0u) << "a load that finds nothing holds no bundle";
    EXPECT_EQ(loader->heldCount(), 0u);
    // Replaces the whole setup with one that has no table. The folders stay the same, so only the
    // table can make the load fail.
    catalog.Configure(std::nullopt, {}, pers().string() + "/", stream().string() + "/");
    EXPECT_EQ(catalog.AllocLoader()->LoadAsset("a.txt"), nullptr) << "no table";
}

TEST_F(KitTest, ASpriteComesOncePerTextureAndGoesWithIt) {
    Engine::AssetBundleWriter w;
    w.AddTexture("icon.png", kPng);
    WriteFile(stream() / "art.ab", w.ToBytes());
    table.Add("icon.png", "art.ab");
    Configure();
    auto loader = catalog.AllocLoader();
    Ref<Engine::Sprite> sprite = loader->LoadSprite("icon.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "icon.png");
    // The sprite is made on the first request and handed out again after that: the same pointer,
    // not an equal copy.
    EXPECT_EQ(loader->LoadSprite("icon.png"), sprite.get());
    catalog.Recycle(*loader);
    EXPECT_FALSE(sprite);
}

TEST_F(KitTest, AChangedDigestOpensTheBundleAnewForNewLoadsOnly) {
    Bundle("ui.ab", {{"a.txt", "old"}});
    // The digests are plain labels that do not match the file's bytes. What counts here is whether
    // the value changes between two Configure calls.
    facts["ui.ab"].md5 = "1111";
    Configure();
    auto early = catalog.AllocLoader();
    Ref<Asset> old = early->LoadAsset("a.txt");
    // The file changes while its digest stays 1111, so the next load must answer from the open
    // bundle and not from the disk.
    WriteFile(stream() / "ui.ab", BundleBytes({{"a.txt", "new"}}));
    Configure();  // same digest: the open bundle serves
    // Nobody keeps this loader, and its hold on the old asset must be gone before early recycles,
    // because old is expected to die then.
    EXPECT_EQ(TextOf(catalog.AllocLoader()->LoadAsset("a.txt")), "old");
    facts["ui.ab"].md5 = "2222";
    Configure();
    auto late = catalog.AllocLoader();
    EXPECT_EQ(TextOf(late->LoadAsset("a.txt")), "new");
    EXPECT_EQ(TextOf(old.get()), "old") << "the earlier loader keeps what it loaded";
    // The name now leads to the bundle of digest 2222, so early ends up holding two assets called
    // a.txt, the old and the new, which makes heldCount 2.
    Ref<Asset> renewed = early->LoadAsset("a.txt");
    EXPECT_EQ(TextOf(renewed.get()), "new") << "the earlier loader too gets the new bundle's asset";
    EXPECT_TRUE(old) << "and keeps the old one until it recycles";
    EXPECT_EQ(early->heldCount(), 2u);
    catalog.Recycle(*early);
    EXPECT_FALSE(old);
    EXPECT_TRUE(renewed) << "the late loader holds it too";
    EXPECT_EQ(TextOf(late->LoadAsset("a.txt")), "new");
}

TEST_F(KitTest, ABundleReadAgainWithAnotherLayoutStillFindsEachAssetByName) {
    Bundle("ui.ab", {{"a.txt", "A"}, {"b.txt", "B"}});
    Configure();
    auto first = catalog.AllocLoader();
    EXPECT_EQ(TextOf(first->LoadAsset("b.txt")), "B");
    catalog.Recycle(*first);
    // The bundle has to be closed at this point. If it were still open, the second loader would be
    // served from it and the new file would never be read.
    ASSERT_FALSE(catalog.IsOpen("ui.ab"));
    // A newer copy in P, with an asset the table does not list before b.txt: b.txt moved.
    WriteFile(pers() / "ui.ab", BundleBytes({{"a.txt", "A2"}, {"aa.txt", "x"}, {"b.txt", "B2"}}));
    auto second = catalog.AllocLoader();
    // b.txt went from the second place to the third. A position remembered from the first opening
    // would now give aa.txt and its text "x".
    EXPECT_EQ(TextOf(second->LoadAsset("b.txt")), "B2");
    EXPECT_EQ(TextOf(second->LoadAsset("a.txt")), "A2");
    EXPECT_EQ(second->LoadAsset("aa.txt"), nullptr) << "not in the table";
}

TEST_F(KitTest, ADependencyTheTableAddsLaterIsHeldFromTheNextLoad) {
    Bundle("common.ab", {{"font.txt", "F"}});
    Bundle("ui.ab", {{"a.txt", "A"}, {"b.txt", "B"}});
    Configure();
    auto loader = catalog.AllocLoader();
    ASSERT_TRUE(loader->LoadAsset("a.txt"));
    EXPECT_FALSE(catalog.IsOpen("common.ab"));
    // Only the dependency list changes, not a digest, so ui.ab stays open and already held by the
    // loader when the new list arrives.
    facts["ui.ab"].dependencies = {"common.ab"};
    Configure();
    ASSERT_TRUE(loader->LoadAsset("b.txt"));
    EXPECT_TRUE(catalog.IsOpen("common.ab"));
    auto other = catalog.AllocLoader();
    // Adds a second holder to common.ab and takes it away again. Had the load of b.txt opened
    // common.ab without holding it, this recycle would close it.
    other->LoadAsset("font.txt");
    catalog.Recycle(*other);
    EXPECT_TRUE(catalog.IsOpen("common.ab")) << "the first loader holds it as ui.ab's dependency";
    catalog.Recycle(*loader);
    EXPECT_EQ(catalog.openCount(), 0u);
}

TEST_F(KitTest, LoadsAlternatingBetweenBundlesHoldEachAssetOnce) {
    Bundle("one.ab", {{"1a.txt", "1a"}, {"1b.txt", "1b"}});
    Bundle("two.ab", {{"2a.txt", "2a"}, {"2b.txt", "2b"}});
    Configure();
    auto loader = catalog.AllocLoader();
    auto other = catalog.AllocLoader();
    // Keeps two.ab open past the other loader's recycle, so that recycle has to release asset by
    // asset and not by closing the bundle.
    Ref<Asset> shared = other->LoadAsset("2b.txt");
    // Within a pass every step switches to the other bundle, and 1a.txt comes twice. Three passes
    // of five loads make 15 loads of four distinct assets, hence a heldCount of 4. Each text
    // equals the first two characters of its name.
    for (int i = 0; i < 3; ++i)
        for (const char* name : {"1a.txt", "2a.txt", "1b.txt", "2b.txt", "1a.txt"})
            EXPECT_EQ(TextOf(loader->LoadAsset(name)), std::string(name).substr(0, 2));
    EXPECT_EQ(loader->heldCount(), 4u);
    EXPECT_EQ(loader->LoadAsset("1a.txt", Engine::AssetKind::Texture), nullptr) << "held, of another kind";
    Ref<Asset> own = loader->LoadAsset("2a.txt");
    catalog.Recycle(*loader);
    EXPECT_FALSE(own) << "two.ab stays open for the other loader, without what only this one held";
    EXPECT_TRUE(shared);
    EXPECT_FALSE(catalog.IsOpen("one.ab"));
    catalog.Recycle(*other);
    EXPECT_FALSE(shared);
    EXPECT_EQ(catalog.openCount(), 0u);
}

TEST_F(KitTest, AsyncListenersRunLaterInQueueOrder) {
    // 4 << 20 is 4 MiB, queued ahead of a name that fails without any reading and a tiny bundle.
    // Work that ends early must still wait its turn, so the order tells queue order from finishing
    // order.
    Bundle("slow.ab", {{"big.txt", std::string(4 << 20, 'x')}});
    Bundle("fast.ab", {{"small.txt", "s"}});
    Configure();
    auto loader = catalog.AllocLoader();
    std::vector<std::string> order;
    // Records each call as name, sign and first character of the text, such as "big.txt+x" or
    // "nothing.txt-". The asset is read only when ok is true.
    auto note = [&](bool ok, const Kit::Resource& r) {
        order.push_back(r.name() + (ok ? "+" : "-") + (ok ? TextOf(r.asset()).substr(0, 1) : ""));
    };
    loader->AddLoad("big.txt", note);
    loader->AddLoad("nothing.txt", note);
    loader->AddLoad("small.txt", note);
    loader->LoadAsync();
    EXPECT_TRUE(order.empty()) << "never inside the call";
    loader->AddLoad("small.txt", note);  // queued after the start: waits for the next LoadAsync
    ASSERT_TRUE(RunUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"big.txt+x", "nothing.txt-", "small.txt+s"}));
    // Gives the small.txt queued after the start a chance to run too early. The count has to stay
    // at 3 until the second LoadAsync.
    for (int i = 0; i < 3; ++i) world.Step(0.016);
    EXPECT_EQ(order.size(), 3u);
    loader->LoadAsync();
    ASSERT_TRUE(RunUntil([&] { return order.size() == 4; }));
    // big.txt and small.txt. The repeated small.txt adds no hold, and the failed load leaves none.
    EXPECT_EQ(loader->heldCount(), 2u);
}

TEST_F(KitTest, RecyclingCancelsPendingListeners) {
    Bundle("ui.ab", {{"a.txt", "A"}, {"b.txt", "B"}});
    Configure();
    auto loader = catalog.AllocLoader();
    int called = 0;
    loader->AddLoad("a.txt", [&](bool, const Kit::Resource&) {
        ++called;
        catalog.Recycle(*loader);  // from inside a listener: the rest never run
    });
    loader->AddLoad("b.txt", [&](bool, const Kit::Resource&) { ++called; });
    loader->LoadAsync();
    auto other = catalog.AllocLoader();
    // Adds 100 instead of 1, so a wrong total shows which listener ran: 2 would mean b.txt, 101
    // this one.
    other->AddLoad("a.txt", [&](bool, const Kit::Resource&) { called += 100; });
    other->LoadAsync();
    catalog.Recycle(*other);
    // A fixed number of steps, because there is no condition to wait for when the point is that
    // nothing more happens.
    for (int i = 0; i < 20; ++i) world.Step(0.016);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(catalog.openCount(), 0u);
}

TEST_F(KitTest, ASyncLoadDuringAnAsyncOneOfTheSameBundleOpensItOnce) {
    // The 2 MiB text is there to keep the async read busy while the sync load asks for the same
    // bundle.
    Bundle("ui.ab", {{"a.txt", std::string(2 << 20, 'a')}, {"b.txt", "B"}});
    Configure();
    auto async = catalog.AllocLoader();
    Ref<Asset> fromAsync;
    async->AddLoad("a.txt", [&](bool ok, const Kit::Resource& r) {
        EXPECT_TRUE(ok);
        fromAsync = dynamic_cast<Asset*>(r.asset());
    });
    async->LoadAsync();
    auto sync = catalog.AllocLoader();
    // Must finish without any world step, joining the work already started on ui.ab. A second
    // opening would make filesOpened 2 below.
    EXPECT_EQ(TextOf(sync->LoadAsset("b.txt")), "B");
    ASSERT_TRUE(RunUntil([&] { return bool(fromAsync); }));
    EXPECT_EQ(catalog.filesOpened(), 1u);
    EXPECT_EQ(sync->LoadAsset("a.txt"), fromAsync.get());
}

TEST_F(KitTest, ABundleReadOnlyCancelledLoadsWaitedForIsDroppedOnceItEnds) {
    Bundle("dep.ab", {{"d.txt", "D"}});
    Bundle("big.ab", {{"big.txt", std::string(4 << 20, 'x')}}, false, {"dep.ab"});
    Configure();
    auto cancelled = catalog.AllocLoader();
    cancelled->AddLoad("big.txt", [](bool, const Kit::Resource&) { ADD_FAILURE() << "cancelled"; });
    cancelled->LoadAsync();
    EXPECT_EQ(catalog.readsKept(), 2u) << "the bundle and its dependency";
    catalog.Recycle(*cancelled);
    // Waits for the reads without stepping the world. With the only load cancelled, nothing is
    // left to take their bytes.
    catalog.FinishReads();
    EXPECT_EQ(catalog.readsKept(), 0u) << "nobody waits for them: their bytes are not kept";

    // A read that another load still waits for stays, and serves that load.
    auto gone = catalog.AllocLoader();
    auto waiting = catalog.AllocLoader();
    std::string got;
    gone->AddLoad("big.txt", [](bool, const Kit::Resource&) { ADD_FAILURE() << "cancelled"; });
    gone->LoadAsync();
    // A failure sets "-", so the wait below ends in either case and the check on the text reports
    // the failure.
    waiting->AddLoad("big.txt", [&](bool ok, const Kit::Resource& r) { got = ok ? TextOf(r.asset()) : "-"; });
    waiting->LoadAsync();
    catalog.Recycle(*gone);
    catalog.FinishReads();
    // The reads have ended but their bytes stay until the waiting load takes them during the world
    // steps. After that the count drops to 0.
    EXPECT_EQ(catalog.readsKept(), 2u);
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got.substr(0, 1), "x");
    EXPECT_EQ(catalog.readsKept(), 0u);
    // big.ab and dep.ab make two files per round, and two rounds make 4. In the second round two
    // loads share the same reads, otherwise this would be 6.
    EXPECT_EQ(catalog.filesOpened(), 4u) << "each read once per round, none again";
}

TEST_F(KitTest, AReadOfADigestReplacedMeanwhileEndsUnseen) {
    Bundle("ui.ab", {{"a.txt", std::string(2 << 20, 'o')}});
    facts["ui.ab"].md5 = "1111";
    Configure();
    auto loader = catalog.AllocLoader();
    std::string got;
    loader->AddLoad("a.txt", [&](bool ok, const Kit::Resource& r) { got = ok ? TextOf(r.asset()) : "-"; });
    loader->LoadAsync();
    // Replaces the file and its digest after the load has started, so what was begun under 1111 no
    // longer matches the facts.
    WriteFile(stream() / "ui.ab", BundleBytes({{"a.txt", "new"}}));
    facts["ui.ab"].md5 = "2222";
    Configure();
    catalog.FinishReads();
    EXPECT_EQ(catalog.readsKept(), 0u) << "the old digest's read is waited for and dropped";
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    // Compares the whole text: the pending load neither fails nor delivers the old run of 'o', but
    // is served under digest 2222.
    EXPECT_EQ(got, "new");
}

TEST_F(KitTest, AsyncLoadsNeedAHost) {
    Bundle("ui.ab", {{"a.txt", "A"}});
    Configure();
    catalog.SetTaskHost(nullptr);
    auto loader = catalog.AllocLoader();
    // A null listener is accepted when queued. The exception is expected from LoadAsync, where the
    // host is first needed.
    loader->AddLoad("a.txt", nullptr);
    EXPECT_THROW(loader->LoadAsync(), std::logic_error);
}
