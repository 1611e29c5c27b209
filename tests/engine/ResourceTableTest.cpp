// The resource kit's table: the documented bytes, round trips, and every refusal of a damaged table.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/PlainName.h"
#include "engine/ResourceTable.h"

using namespace Engine;

namespace {
// Reads two hex digits per byte, so "56 52" gives the bytes 0x56 and 0x52. Spaces are skipped only
// between pairs, since a space inside a pair would be handed to std::stoi along with its digit. A
// lone last digit is dropped, because the loop needs two characters to go on.
std::string Hex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}
// Low byte first whatever the host's byte order: 0x0102 gives 02 01. The braces list single
// characters, so a zero byte is kept instead of ending the string.
std::string U16(uint16_t v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
// Same order as U16, over four bytes: 2 gives 02 00 00 00.
std::string U32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// Builds the 20 bytes before the names: 8 of magic, 2 of version, 2 of flags, then two counts of 4
// each. The counts are written as given and never compared with what is appended later, which lets
// the refusal tests lie about them.
std::string Header(uint32_t bundles, uint32_t assets, uint16_t version = 1, uint16_t flags = 0) {
    return std::string(ResourceTableFormat::Magic, 8) + U16(version) + U16(flags) + U32(bundles) +
           U32(assets);
}
// The length counts bytes, not characters, and no NUL follows: "bg.png" gives 06 00 and its six
// bytes. The cast keeps 16 bits, so a name above 65535 bytes would get a wrong length.
std::string Name(const std::string& n) {
    return U16(static_cast<uint16_t>(n.size())) + n;
}
// The bundle is given by its position in the table's bundle list, counted from 0, and is not
// checked here.
std::string Asset(uint32_t bundle, const std::string& n) {
    return U32(bundle) + Name(n);
}

// The example of docs/resource-table-format.md.
const std::string kExample =
    Hex("56 52 54 42 4C 0D 0A 1A 01 00 00 00 02 00 00 00 02 00 00 00"
        "09 00 73 6F 75 6E 64 73 2E 61 62"
        "05 00 75 69 2E 61 62"
        "01 00 00 00 06 00 62 67 2E 70 6E 67"
        "00 00 00 00 09 00 63 6C 69 63 6B 2E 77 61 76");
}  // namespace

TEST(ResourceTable, WriterProducesTheDocumentedBytesInNameOrder) {
    ResourceTableWriter writer;
    writer.Add("bg.png", "ui.ab");
    writer.Add("click.wav", "sounds.ab");
    EXPECT_EQ(writer.ToBytes(), kExample);

    auto table = ResourceTable::Parse(kExample);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bundles(), (std::vector<std::string>{"sounds.ab", "ui.ab"}));
    ASSERT_NE(table->BundleOf("bg.png"), nullptr);
    EXPECT_EQ(*table->BundleOf("bg.png"), "ui.ab");
    EXPECT_EQ(*table->BundleOf("click.wav"), "sounds.ab");
    // Lookup goes by exact bytes, so a change of case is another name.
    EXPECT_EQ(table->BundleOf("BG.png"), nullptr);
    EXPECT_EQ(table->assets().size(), 2u);
    // Assets in name order, bundles too: bg.png is asset 0 in bundle 1 ("ui.ab").
    const ResourceTable::AssetPlace* bg = table->Find("bg.png");
    const ResourceTable::AssetPlace* click = table->Find("click.wav");
    ASSERT_TRUE(bg && click);
    EXPECT_EQ(std::make_pair(bg->asset, bg->bundle), std::make_pair(0u, 1u));
    EXPECT_EQ(std::make_pair(click->asset, click->bundle), std::make_pair(1u, 0u));
    EXPECT_EQ(table->Find("BG.png"), nullptr);
}

TEST(ResourceTable, RoundTripsAnEmptyTableAndBundlesWithoutAssets) {
    ResourceTableWriter empty;
    // A table with both counts zero still has its full header and is valid, unlike the empty byte
    // string refused further down.
    auto none = ResourceTable::Parse(empty.ToBytes());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->bundles().empty());

    ResourceTableWriter writer;
    writer.AddBundle("b/empty.ab");
    // Asset names are held to looser rules than bundle names: spaces and non-ASCII text pass here,
    // while a bundle name with a space is refused.
    writer.Add("名前 with spaces.txt", "a.ab");
    auto table = ResourceTable::Parse(writer.ToBytes());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bundles(), (std::vector<std::string>{"a.ab", "b/empty.ab"}));
    EXPECT_EQ(*table->BundleOf("名前 with spaces.txt"), "a.ab");
}

TEST(ResourceTable, FindsEachOfManyNamesAtItsPlaceAndNothingElse) {
    // Names alike but for a byte, a case or a length, and long ones: every listed name finds its own place,
    // every name near one finds nothing.
    ResourceTableWriter writer;
    std::vector<std::string> listed;
    for (int i = 0; i < 3000; ++i) listed.push_back("tex" + std::to_string(i) + ".png");
    listed.push_back("a");
    listed.push_back(std::string(ResourceTableFormat::MaxNameLength, 'n'));
    // Three bundle names are shared by 3002 assets. Naming a bundle again must reuse its entry,
    // since a table that lists one bundle twice does not parse.
    for (size_t i = 0; i < listed.size(); ++i) writer.Add(listed[i], "b" + std::to_string(i % 3) + ".ab");
    auto table = ResourceTable::Parse(writer.ToBytes());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->assets().size(), listed.size());
    // The expected place is taken from the parsed list because name order differs from the order
    // in which names were added: "tex10.png" sorts before "tex2.png".
    for (uint32_t i = 0; i < table->assets().size(); ++i) {
        const auto& [name, bundle] = table->assets()[i];
        const ResourceTable::AssetPlace* place = table->Find(name);
        ASSERT_NE(place, nullptr) << name;
        EXPECT_EQ(place->asset, i) << name;
        EXPECT_EQ(place->bundle, bundle) << name;
        ASSERT_NE(table->BundleOf(name), nullptr) << name;
        EXPECT_EQ(*table->BundleOf(name), table->bundles()[bundle]) << name;
    }
    // The last name needs its explicit length of 9, eight characters and the NUL. Without it the
    // string would stop at the NUL and become "tex1.png", which is listed.
    for (const std::string& near :
         {std::string("tex3000.png"), std::string("Tex1.png"), std::string("tex1.pn"),
          std::string("tex1.pngx"), std::string("tex-1.png"), std::string(""), std::string("b"),
          std::string("A"), std::string(ResourceTableFormat::MaxNameLength - 1, 'n'),
          std::string("tex1.png\0", 9)}) {
        EXPECT_EQ(table->Find(near), nullptr) << near;
        EXPECT_EQ(table->BundleOf(near), nullptr) << near;
    }
    // A name listed again far down a long table is still refused.
    std::string many = Header(1, 1001) + Name("a.ab");
    // The header promises 1001 assets and this loop writes 1000, n0 to n999, so each Parse below
    // appends the last one. "n10" follows "n9" here, against name order, which shows that the
    // reader does not demand sorted assets.
    for (int i = 0; i < 1000; ++i) many += Asset(0, "n" + std::to_string(i));
    std::string error;
    EXPECT_TRUE(ResourceTable::Parse(many + Asset(0, "n1000"), &error)) << error;
    EXPECT_FALSE(ResourceTable::Parse(many + Asset(0, "n999"), &error));
    EXPECT_EQ(error, "asset \"n999\" is listed twice");
    // A table never parsed finds nothing.
    EXPECT_EQ(ResourceTable().Find("a"), nullptr);
}

TEST(ResourceTable, RefusesEveryDamagedTable) {
    // Comes to 39 bytes: 20 of header, 7 for the bundle name and 12 for the asset. Checking that
    // it parses first ensures that the cases made from it fail for their own damage.
    const std::string good = Header(1, 1) + Name("ui.ab") + Asset(0, "bg.png");
    ASSERT_TRUE(ResourceTable::Parse(good));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Most cases break one rule and keep the rest well formed. The text-mode case loses the
    // carriage return, so its magic is 7 bytes and what follows shifts by one. An asset count of 0
    // leaves the asset's 12 bytes over at the end. The loop after the list adds 39 cuts, of 0 to
    // 38 bytes.
    std::vector<Case> cases = {
        {"empty", ""},
        {"bad magic", "VRTBX\r\n\x1a" + good.substr(8)},
        {"text-mode damage to the magic", "VRTBL\n\x1a" + good.substr(8)},
        {"unknown version", Header(1, 1, 2) + Name("ui.ab") + Asset(0, "bg.png")},
        {"a set flag", Header(1, 1, 1, 1) + Name("ui.ab") + Asset(0, "bg.png")},
        {"trailing bytes", good + "x"},
        {"counts larger than the bytes", Header(0xFFFFFFFF, 0xFFFFFFFF)},
        {"more assets than written", Header(1, 2) + Name("ui.ab") + Asset(0, "bg.png")},
        {"fewer assets than written", Header(1, 0) + Name("ui.ab") + Asset(0, "bg.png")},
        {"bad bundle index", Header(1, 1) + Name("ui.ab") + Asset(1, "bg.png")},
        {"duplicate asset names", Header(2, 2) + Name("a.ab") + Name("b.ab") + Asset(0, "x") + Asset(1, "x")},
        {"duplicate bundle names", Header(2, 0) + Name("a.ab") + Name("a.ab")},
        {"empty bundle name", Header(1, 0) + Name("")},
        {"absolute bundle name", Header(1, 0) + Name("/etc/a.ab")},
        {"bundle name climbing out", Header(1, 0) + Name("../a.ab")},
        {"bundle name with a dot segment", Header(1, 0) + Name("a/./b.ab")},
        {"bundle name with a backslash", Header(1, 0) + Name("a\\b.ab")},
        {"bundle name with a space", Header(1, 0) + Name("a b.ab")},
        {"bundle name with a control byte", Header(1, 0) + Name("a\n.ab")},
        {"bundle name with a trailing slash", Header(1, 0) + Name("a/")},
        {"empty asset name", Header(1, 1) + Name("a.ab") + Asset(0, "")},
        {"asset name with a slash", Header(1, 1) + Name("a.ab") + Asset(0, "ui/bg.png")},
        {"asset name with a NUL", Header(1, 1) + Name("a.ab") + Asset(0, std::string("b\0g", 3))},
    };
    // Every cut of a good table is refused.
    for (size_t n = 0; n < good.size(); ++n) cases.push_back({"truncated", good.substr(0, n)});
    for (const Case& c : cases) {
        // The size tells the truncated cases apart, as they share one label.
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        // Declared anew for each case, so a message left by the case before can't satisfy the
        // check that one was given.
        std::string error;
        EXPECT_FALSE(ResourceTable::Parse(c.bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResourceTable, WriterRefusesWhatTheReaderWould) {
    ResourceTableWriter writer;
    writer.Add("bg.png", "ui.ab");
    EXPECT_THROW(writer.Add("bg.png", "other.ab"), std::invalid_argument);
    // Repeating an asset is refused even when it names the same bundle again.
    EXPECT_THROW(writer.Add("bg.png", "ui.ab"), std::invalid_argument);
    EXPECT_THROW(writer.Add("x/bg.png", "ui.ab"), std::invalid_argument);
    EXPECT_THROW(writer.Add("", "ui.ab"), std::invalid_argument);
    EXPECT_THROW(writer.Add("a.png", "../ui.ab"), std::invalid_argument);
    EXPECT_THROW(writer.AddBundle("Ui Bundle.ab"), std::invalid_argument);
    // The refused calls must leave nothing behind that the reader would reject, such as
    // "../ui.ab", so the writer stays usable after a throw.
    EXPECT_TRUE(ResourceTable::Parse(writer.ToBytes()));
}

// Dots are judged by whole segment: "." and ".." are refused wherever they stand, while "...",
// ".b" and "x..y" pass. Empty segments are refused too, which rules out a leading, trailing or
// doubled slash.
TEST(PlainName, AcceptsOnlyPlainSegmentsJoinedBySlashes) {
    for (const char* good : {"a", "lua/ui/login.lua.bytes", "A-Z_0.9", "...", "a/.b/c.", "x..y"})
        EXPECT_TRUE(IsPlainName(good)) << good;
    for (const char* bad : {"", "/a", "a/", "a//b", ".", "..", "a/../b", "./a", "a\\b", "a b", "a\tb", "ü",
                            "a?b", "a%2e", "a:b"})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
    // Pins the length limit from both sides: 1024 bytes pass, 1025 do not.
    EXPECT_TRUE(IsPlainName(std::string(1024, 'a')));
    EXPECT_FALSE(IsPlainName(std::string(1025, 'a')));
}
