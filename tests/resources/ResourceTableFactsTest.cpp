// Version 2 of the resource table: each bundle's MD5 and dependencies, written, read back, refused when
// damaged.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/ResourceTable.h"
#include "resources/ManagerFixture.h"

using Engine::ResourceTable;
using Engine::ResourceTableWriter;
using namespace ResTest;

namespace {
// Half the letters are upper case and half lower, while the round trip expects all lower case, so
// the test shows that case is folded on the way.
const std::string kMd5 = "0123456789ABCDEF0123456789abcdef";

// Two bundles: a.ab (digest kMd5, depends on b.ab) and b.ab (depends on a.ab), one asset each.
std::string TwoBundles() {
    ResourceTableWriter w;
    w.Add("x.txt", "a.ab");
    w.Add("y.txt", "b.ab");
    w.SetMd5("a.ab", kMd5);
    // The two bundles depend on each other. Such a cycle is a legal table, unlike a bundle that
    // depends on itself.
    w.AddDependency("a.ab", "b.ab");
    w.AddDependency("b.ab", "a.ab");
    return w.ToBytes();
}
}  // namespace

TEST(ResourceTableFacts, DigestsAndDependenciesRoundTrip) {
    std::string bytes = TwoBundles();
    EXPECT_EQ(bytes[8], 2) << "version 2";
    auto t = ResourceTable::Parse(bytes);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->bundles(), (std::vector<std::string>{"a.ab", "b.ab"}));
    // This list runs parallel to bundles(): b.ab was given no digest and reads back as an empty
    // string, which keeps its place.
    EXPECT_EQ(t->md5s(), (std::vector<std::string>{"0123456789abcdef0123456789abcdef", ""}));
    // Dependencies are indexes into bundles(), not names: a.ab is 0 and b.ab is 1, so a.ab's list
    // is {1} and b.ab's is {0}.
    EXPECT_EQ(t->dependencies(), (std::vector<std::vector<uint32_t>>{{1}, {0}}));
    EXPECT_EQ(*t->BundleOf("y.txt"), "b.ab");
}

// The writer picks the version from what it was given: with assets alone it stays at 1, and the
// parsed digest list is then empty instead of holding an empty string for a.ab.
TEST(ResourceTableFacts, ATableWithoutFactsStaysVersion1) {
    ResourceTableWriter w;
    w.Add("x.txt", "a.ab");
    std::string bytes = w.ToBytes();
    EXPECT_EQ(bytes[8], 1);
    auto t = ResourceTable::Parse(bytes);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->md5s().empty());
}

TEST(ResourceTableFacts, TheWriterRefusesBadFacts) {
    ResourceTableWriter w;
    // The second digest has the right length but no hex digits, so length and alphabet are checked
    // separately.
    EXPECT_THROW(w.SetMd5("a.ab", "123"), std::invalid_argument);
    EXPECT_THROW(w.SetMd5("a.ab", std::string(32, 'g')), std::invalid_argument);
    EXPECT_THROW(w.AddDependency("a.ab", "a.ab"), std::invalid_argument);
    EXPECT_THROW(w.AddDependency("../a.ab", "b.ab"), std::invalid_argument);
}

TEST(ResourceTableFacts, DamagedFactsRefuseTheWholeTable) {
    const std::string good = TwoBundles();
    // Layout: header 20; "a.ab": 2 + 4, digest 16 at 26, count at 42, dependency at 44; "b.ab" from 48.
    ASSERT_EQ(good.substr(22, 4), "a.ab");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Overwrites bytes in place, so the length stays the same and just the patched field is wrong.
    // Patches holding zero bytes are built with an explicit length, since a plain literal would
    // end at its first zero.
    auto with = [&](size_t at, std::string patch) {
        std::string b = good;
        b.replace(at, patch.size(), patch);
        return b;
    };
    std::vector<Case> cases = {
        {"a dependency past the list", with(44, std::string("\x05\0\0\0", 4)), "depends on bundle 5 of 2"},
        {"a bundle depending on itself", with(44, std::string("\0\0\0\0", 4)), "depends on itself"},
        {"cut inside a digest", good.substr(0, 30), "truncated"},
        {"a dependency count the bytes cannot back", with(42, std::string("\xff\xff", 2)), "truncated"},
        {"trailing bytes", good + "x", "bytes after the last asset"},
        {"version 3", with(8, std::string("\x03", 1)), "unknown version 3"},
    };
    // No digest is set here, yet the 16 digest bytes are still written for a.ab, so the count
    // stays at 42 and the dependency at 44.
    ResourceTableWriter dup;
    dup.Add("x.txt", "a.ab");
    dup.AddDependency("a.ab", "b.ab");
    std::string twice = dup.ToBytes();
    // "a.ab" count at 42 := 2, and the one dependency repeated.
    twice.replace(42, 2, std::string("\x02\0", 2));
    // The copy of bytes 44 to 47 makes the entry as long as its new count of 2 says; without it
    // the table would fail for another reason.
    twice.insert(48, twice.substr(44, 4));
    cases.push_back({"a dependency listed twice", twice, "lists a dependency twice"});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ResourceTable::Parse(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(ManagerTest, InitTakesDependenciesAndDigestsFromTheTable) {
    Engine::Application::Configure(pers().string(), stream().string(), dir.path.string(),
                                   Engine::RuntimePlatform::Android, false);
    const auto bundles = stream() / "AssetBundles" / "Android" / "Bundles";
    WriteFile(bundles / "a.ab", BundleBytes({{"x.txt", "X"}}));
    WriteFile(bundles / "b.ab", BundleBytes({{"y.txt", "Y"}}));
    WriteFile(stream() / "AssetBundles" / "ResManifest.bin", TwoBundles());
    mgr->InitResMgr();
    auto& catalog = Kit::Catalog::Instance();
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("D")->LoadAsset("x.txt")), "X");
    EXPECT_TRUE(catalog.IsOpen("b.ab")) << "opened as a.ab's dependency";
    // The Ref does not keep the asset alive: it turns false once the loader behind it lets go,
    // which the end of this test relies on.
    Engine::Ref<Engine::Asset> old = mgr->ReturnResLoader("D")->LoadAsset("x.txt");
    // A new digest for a.ab with new content: new loads open it anew, the old load keeps its asset.
    WriteFile(bundles / "a.ab", BundleBytes({{"x.txt", "X2"}}));
    ResourceTableWriter w;
    w.Add("x.txt", "a.ab");
    w.Add("y.txt", "b.ab");
    // The digest differs from kMd5, and that change is what makes a.ab count as new content at the
    // second init.
    w.SetMd5("a.ab", "ffffffffffffffffffffffffffffffff");
    WriteFile(stream() / "AssetBundles" / "ResManifest.bin", w.ToBytes());
    mgr->InitResMgr();
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("E")->LoadAsset("x.txt")), "X2");
    EXPECT_EQ(TextOf(old.get()), "X");
    // D held the old a.ab and E holds the new one, so releasing D ends the old asset while a.ab
    // stays open for E.
    mgr->ReleaseUI("D");
    EXPECT_FALSE(old);
    EXPECT_TRUE(catalog.IsOpen("a.ab"));
}

TEST(ResourceTableFacts, TheFormatPagesExampleIsWhatTheWriterWrites) {
    ResourceTableWriter w;
    // Neither bundle gets an asset: naming it in SetMd5 or AddDependency is enough to list it.
    w.SetMd5("a.ab", "00112233445566778899AABBCCDDEEFF");
    w.AddDependency("a.ab", "b.ab");
    const unsigned char expected[] = {0x56, 0x52, 0x54, 0x42, 0x4C, 0x0D, 0x0A, 0x1A, 0x02, 0x00, 0x00, 0x00,
                                      0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x61, 0x2E,
                                      0x61, 0x62, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                      0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
                                      0x04, 0x00, 0x62, 0x2E, 0x61, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The length is passed explicitly because the bytes contain zeros. It is 72: 20 for the
    // header, 28 for a.ab with one dependency, 24 for b.ab with none.
    EXPECT_EQ(w.ToBytes(), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}
