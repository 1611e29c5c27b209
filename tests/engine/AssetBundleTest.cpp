// Asset bundles: writer and reader round trips, bundle order, unloading, and rejection of damaged bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "support/PngFile.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
using TestSupport::kPng;
// Builds bundles with AssetBundleWriter, reads them back through AssetBundle and checks which
// inputs each side turns down. Data goes from a list of Items through BundleOf into one byte
// string, which LoadFromMemory either opens as a bundle or answers with null. The damage tests
// take such a string, overwrite header or entry fields in place with PutLE at the offsets below,
// and expect null. Several tests share kItems, and its order is part of what they check, so moving
// an item breaks the test that uses positions 2 and 3 directly.
const std::string kBinary("\0\x01\xfe\xff\r\n\0", 7);

// Width and height stay 0 except for textures, where they are the pixel size expected after
// loading.
struct Item {
    std::string name;
    AssetKind kind;
    std::string data;
    int width = 0, height = 0;
};

// One asset of each kind, in an order that is neither by name nor by kind.
const std::vector<Item> kItems = {
    {"ui/panel.prefab", AssetKind::ObjectTemplate, R"({"object":{"name":"Panel","components":[]}})"},
    {"Init.lua.bytes", AssetKind::Text, "print('start')\n"},
    {"bg.png", AssetKind::Texture, kPng, 3, 2},
    {"blob", AssetKind::Bytes, kBinary},
    {"click.wav", AssetKind::AudioClip, std::string("RIFF\x10\0\0\0WAVE", 12)},
    {"panel.mat", AssetKind::Material, R"({"shader":"UI/Default","color":[1,1,1,1]})"},
};

// Width and height aren't passed on: the writer has to find a texture's size in the PNG data
// itself, which the round trip then compares with the Item.
std::string BundleOf(const std::vector<Item>& items) {
    AssetBundleWriter writer;
    for (const Item& i : items) writer.Add(i.name, i.kind, i.data);
    return writer.ToBytes();
}

// An empty handle becomes a visible marker, so a lost asset shows up as a readable mismatch
// instead of a null access.
std::vector<std::string> Names(const std::vector<Ref<Asset>>& assets) {
    std::vector<std::string> names;
    for (auto& a : assets) names.push_back(a ? a->name() : "<null>");
    return names;
}

// Overwrites width bytes in place, lowest byte first, and never grows the string, so at + width
// must lie within it. PutLE(b, 12, 3, 4) leaves 03 00 00 00 at bytes 12 to 15.
void PutLE(std::string& bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where the documented layout puts the fields of a bundle's first two entries.
constexpr size_t kCount = 12, kTableSize = 16, kFirst = 24;
// These offsets count from the start of an entry. The fixed part is 28 bytes and the name follows
// it directly, so the next entry begins 28 + name length bytes further on.
constexpr size_t kKind = 0, kReserved = 1, kNameLength = 2, kWidth = 4, kHeight = 8, kOffset = 12, kSize = 20,
                 kName = 28;
}  // namespace

TEST(AssetBundle, RoundTripKeepsEveryKindItsBytesAndItsSize) {
    auto bundle = AssetBundle::LoadFromMemory(BundleOf(kItems));
    ASSERT_TRUE(bundle);
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.name);
        Ref<Asset> asset = bundle->LoadAsset(item.name);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->name(), item.name);
        EXPECT_EQ(asset->kind(), item.kind);
        EXPECT_EQ(asset->text(), item.data);
        // Some items hold NUL bytes, so the size has to come from the stored length and not from a
        // terminator.
        EXPECT_EQ(asset->bytes().size(), item.data.size());
        EXPECT_EQ(asset->width(), item.width);
        EXPECT_EQ(asset->height(), item.height);
    }
    EXPECT_EQ(bundle->LoadAsset("panel.mat")->json()["shader"], "UI/Default");
    EXPECT_EQ(bundle->LoadAsset("ui/panel.prefab")->json()["object"]["name"], "Panel");
}

TEST(AssetBundle, NamesAndLoadAllFollowBundleOrder) {
    std::vector<Item> items = {{"z", AssetKind::Text, "1"},  {"b", AssetKind::Bytes, "2"},
                               {"a", AssetKind::Text, "3"},  {"m", AssetKind::Text, "4"},
                               {"c", AssetKind::Bytes, "5"}, {"t", AssetKind::Texture, kPng, 3, 2}};
    auto bundle = AssetBundle::LoadFromMemory(BundleOf(items));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"z", "b", "a", "m", "c", "t"}));
    // Filtering by kind keeps the bundle's order: the result is z, a, m and not the sorted a, m,
    // z.
    EXPECT_EQ(Names(bundle->LoadAllAssets(AssetKind::Text)), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(Names(bundle->LoadAllAssets(AssetKind::Bytes)), (std::vector<std::string>{"b", "c"}));
    // A kind with no assets gives an empty list, not an error or a null entry.
    EXPECT_EQ(Names(bundle->LoadAllAssets(AssetKind::AudioClip)), std::vector<std::string>{});
    EXPECT_EQ(Names(bundle->LoadAllAssets()), (std::vector<std::string>{"z", "b", "a", "m", "c", "t"}));
}

TEST(AssetBundle, LoadsByExactNameAndKindAndReturnsTheSameObjectAgain) {
    auto bundle = AssetBundle::LoadFromMemory(BundleOf(kItems));
    ASSERT_TRUE(bundle);
    Ref<Asset> first = bundle->LoadAsset("bg.png");
    // Both lookups must lead to one shared object, whether or not the kind is given. Comparing the
    // raw pointer in the next check shows that loading by kind makes no second copy.
    EXPECT_EQ(first, bundle->LoadAsset("bg.png", AssetKind::Texture));
    EXPECT_EQ(first.get(), bundle->LoadAllAssets(AssetKind::Texture).at(0).get());
    // The name exists, but a kind that doesn't match still gives null.
    EXPECT_FALSE(bundle->LoadAsset("bg.png", AssetKind::Text));
    EXPECT_FALSE(bundle->LoadAsset("BG.PNG"));
    EXPECT_FALSE(bundle->LoadAsset("absent"));
    EXPECT_TRUE(bundle->Contains("blob"));
    EXPECT_FALSE(bundle->Contains("Blob"));
}

TEST(AssetBundle, UnloadKeepsLoadedAssetsUnlessToldToReleaseThem) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        auto bundle = AssetBundle::LoadFromMemory(BundleOf(kItems));
        ASSERT_TRUE(bundle);
        Ref<Asset> loaded = bundle->LoadAsset("Init.lua.bytes");
        bundle->Unload(all);
        EXPECT_TRUE(bundle->unloaded());
        // Unload(false) leaves the handle valid, while Unload(true) frees the asset and the handle
        // turns empty by itself.
        EXPECT_EQ(static_cast<bool>(loaded), !all);
        if (loaded) {
            EXPECT_EQ(loaded->text(), "print('start')\n");
        }
        // Either way the bundle hands out nothing more, even for an asset that was never loaded
        // before.
        EXPECT_FALSE(bundle->LoadAsset("blob"));
        EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{});
        EXPECT_EQ(bundle->LoadAllAssets().size(), 0u);
        bundle.reset();
        EXPECT_FALSE(loaded);  // assets never outlive their bundle object
    }
}

TEST(AssetBundle, PositionsNameTheSameAssetsAsNames) {
    auto bundle = AssetBundle::LoadFromMemory(BundleOf(kItems));
    ASSERT_TRUE(bundle);
    ASSERT_EQ(bundle->assetCount(), kItems.size());
    for (size_t i = 0; i < kItems.size(); ++i) {
        SCOPED_TRACE(kItems[i].name);
        EXPECT_EQ(bundle->IndexOf(kItems[i].name), std::optional<size_t>(i)) << "bundle order";
        EXPECT_EQ(bundle->KindAt(i), std::optional<AssetKind>(kItems[i].kind));
        ASSERT_NE(bundle->NameAt(i), nullptr);
        EXPECT_EQ(*bundle->NameAt(i), kItems[i].name);
        // The plain pointer is taken first on purpose. The asset is then created without a handle,
        // and the later handle must find that object instead of making another.
        Asset* plain = bundle->AssetAt(i);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->name(), kItems[i].name);
        EXPECT_EQ(bundle->LoadAssetAt(i), bundle->LoadAsset(kItems[i].name)) << "one object either way";
        EXPECT_EQ(bundle->LoadAssetAt(i).get(), plain) << "a handle made later finds the same object";
        EXPECT_EQ(bundle->AssetAt(i), plain);
    }
    EXPECT_EQ(bundle->IndexOf("BG.PNG"), std::nullopt);
    EXPECT_EQ(bundle->KindAt(kItems.size()), std::nullopt);
    EXPECT_EQ(bundle->NameAt(kItems.size()), nullptr);
    EXPECT_FALSE(bundle->LoadAssetAt(kItems.size()));
    EXPECT_EQ(bundle->AssetAt(kItems.size()), nullptr);
    bundle->UnloadAssetAt(kItems.size());  // out of range: nothing

    // Position 2 is bg.png and position 3 is blob in kItems.
    Ref<Asset> bg = bundle->LoadAssetAt(2);
    Ref<Asset> blob = bundle->LoadAssetAt(3);
    bundle->UnloadAssetAt(2);
    EXPECT_FALSE(bg);
    EXPECT_TRUE(blob) << "only that one";
    // Freeing one asset doesn't remove its entry from the bundle, so the same position can be
    // loaded again as a new object.
    bg = bundle->LoadAssetAt(2);
    EXPECT_EQ(bg->name(), "bg.png") << "made anew";
    bundle->UnloadAssetAt(2);
    Asset* again = bundle->AssetAt(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "bg.png") << "made anew by plain pointer too";
    EXPECT_EQ(bundle->LoadAssetAt(2).get(), again);
    bundle->Unload(false);
    EXPECT_EQ(bundle->IndexOf("blob"), std::nullopt);
    EXPECT_FALSE(bundle->LoadAssetAt(3)) << "nothing loads once unloaded";
    EXPECT_EQ(bundle->AssetAt(3), nullptr);
    EXPECT_TRUE(blob) << "what was loaded stays";
    // Unload(false) ends lookups, but the bundle still owns what it loaded, so freeing by position
    // must keep working afterwards.
    bundle->UnloadAssetAt(3);
    EXPECT_FALSE(blob) << "and can still be freed by position";
}

TEST(AssetBundle, WritesAndOpensFiles) {
    // The process id keeps test runs at the same time out of each other's folder, and the removal
    // clears what an earlier run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("vantra-bundle-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    AssetBundleWriter writer;
    for (const Item& i : kItems) writer.Add(i.name, i.kind, i.data);
    std::string error;
    // The folder "out" doesn't exist yet, so WriteFile has to create it.
    ASSERT_TRUE(writer.WriteFile((dir / "out/ui.ab").string(), &error)) << error;
    // Exactly one entry means that writing leaves no helper file beside the bundle.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
    auto bundle = AssetBundle::LoadFromFile((dir / "out/ui.ab").string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset("blob")->text(), kBinary);
    EXPECT_FALSE(AssetBundle::LoadFromFile((dir / "absent.ab").string()));
    EXPECT_FALSE(AssetBundle::LoadFromFile(dir.string()));  // a folder
    fs::remove_all(dir);
}

TEST(AssetBundle, TheWriterProducesTheDocumentedLayout) {
    // The example of docs/bundle-format.md, byte for byte.
    const std::string documented(
        "VBNDL\r\n\x1a"
        "\x01\x00"
        "\x00\x00"
        "\x01\x00\x00\x00"
        "\x2a\x00\x00\x00\x00\x00\x00\x00"
        "\x01"
        "\x00"
        "\x0e\x00"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00"
        "\x42\x00\x00\x00\x00\x00\x00\x00"
        "\x08\x00\x00\x00\x00\x00\x00\x00"
        "Init.lua.bytes"
        "print(1)",
        74);
    AssetBundleWriter writer;
    writer.AddText("Init.lua.bytes", "print(1)");
    // The sizes add up as 24 header bytes, a table of 28 + 14 = 42 (0x2a) and 8 data bytes, 74 in
    // all. The data therefore starts at 24 + 42 = 66 (0x42). The string needs its explicit length
    // because it contains NUL bytes.
    EXPECT_EQ(writer.ToBytes(), documented);
    auto bundle = AssetBundle::LoadFromMemory(documented);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset("Init.lua.bytes", AssetKind::Text)->text(), "print(1)");
}

TEST(AssetBundle, AnEmptyBundleIsValid) {
    auto bundle = AssetBundle::LoadFromMemory(AssetBundleWriter().ToBytes());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{});
}

TEST(AssetBundle, RejectsDamagedBytes) {
    // Two text assets "first" (5 bytes of data) and "second"; each case damages one field.
    const std::string valid =
        BundleOf({{"first", AssetKind::Text, "hello"}, {"second", AssetKind::Text, "world"}});
    ASSERT_TRUE(AssetBundle::LoadFromMemory(valid));
    // This is 24 + 28 + 5 = 57.
    const size_t second = kFirst + kName + 5;  // the second entry follows the first one's name
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // Several cases aim at arithmetic that wraps. With the huge offset, 2^64 - 3 plus the data
    // size 5 comes to 2 in 64 bits, so a reader that only compared the sum with the file size
    // would accept it.
    const std::vector<Case> cases = {
        {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
        {"unknown version", [](std::string& b) { PutLE(b, 8, 2, 2); }},
        {"flags set", [](std::string& b) { PutLE(b, 10, 1, 2); }},
        {"count above the table", [](std::string& b) { PutLE(b, kCount, 3, 4); }},
        {"count below the table", [](std::string& b) { PutLE(b, kCount, 1, 4); }},
        {"huge count", [](std::string& b) { PutLE(b, kCount, 0xffffffff, 4); }},
        {"table past the end", [](std::string& b) { PutLE(b, kTableSize, 1u << 30, 8); }},
        {"huge table size", [](std::string& b) { PutLE(b, kTableSize, ~0ull, 8); }},
        {"kind 0", [](std::string& b) { b[kFirst + kKind] = 0; }},
        {"kind 7", [](std::string& b) { b[kFirst + kKind] = 7; }},
        {"reserved byte set", [](std::string& b) { b[kFirst + kReserved] = 1; }},
        {"empty name", [](std::string& b) { PutLE(b, kFirst + kNameLength, 0, 2); }},
        {"name past the table", [](std::string& b) { PutLE(b, kFirst + kNameLength, 60000, 2); }},
        {"NUL in a name", [](std::string& b) { b[kFirst + kName] = '\0'; }},
        {"size on a text", [](std::string& b) { PutLE(b, kFirst + kWidth, 4, 4); }},
        {"height on a text", [](std::string& b) { PutLE(b, kFirst + kHeight, 4, 4); }},
        {"data inside the table", [](std::string& b) { PutLE(b, kFirst + kOffset, kFirst, 8); }},
        {"data past the end", [](std::string& b) { PutLE(b, kFirst + kSize, b.size(), 8); }},
        {"huge data size", [](std::string& b) { PutLE(b, kFirst + kSize, ~0ull, 8); }},
        {"huge offset", [](std::string& b) { PutLE(b, kFirst + kOffset, ~0ull - 2, 8); }},
        {"overlapping data",
         [&](std::string& b) {
             // The valid file is 101 bytes long, with the first asset's data at 91 to 95 and the
             // second's from 96. The second now starts at 94 and still ends exactly at 101, so the
             // overlap is the only thing wrong.
             PutLE(b, second + kOffset, b.size() - 7, 8);  // starts inside the first asset's 5 bytes
             PutLE(b, second + kSize, 7, 8);
         }},
        {"duplicate name",
         [&](std::string& b) {
             // Renaming "second" to "first" shortens the table by one byte, from 67 to 66. The
             // table size and both data offsets are moved to match, to 90 and 95, so that the
             // reader can object only to the repeated name and not to a broken layout.
             b.replace(second + kName, 6, "first\0", 6);
             PutLE(b, second + kNameLength, 5, 2);
             b.erase(second + kName + 5, 1);
             PutLE(b, kTableSize, 2 * 28 + 10, 8);
             PutLE(b, kFirst + kOffset, 24 + 66, 8);
             PutLE(b, second + kOffset, 24 + 66 + 5, 8);
         }},
        {"trailing byte", [](std::string& b) { b.push_back('x'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damage never adds up.
        std::string bytes = valid;
        c.damage(bytes);
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes));
    }
}

TEST(AssetBundle, RejectsPayloadsThatDoNotFitTheirKind) {
    // The writer refuses bad textures, so this builds a valid bundle first and then swaps in the
    // payload and patches its size, width and height fields. The bundle has a single asset whose
    // data comes last, which is why its start can be found by counting back from the end.
    auto texture = [](std::string png, uint32_t w, uint32_t h) {
        std::string b = BundleOf({{"t", AssetKind::Texture, kPng, 3, 2}});
        size_t data = b.size() - kPng.size();
        b.replace(data, kPng.size(), png);
        PutLE(b, kFirst + kSize, png.size(), 8);
        PutLE(b, kFirst + kWidth, w, 4);
        PutLE(b, kFirst + kHeight, h, 4);
        return b;
    };
    ASSERT_TRUE(AssetBundle::LoadFromMemory(texture(kPng, 3, 2)));
    std::string zeroWide = kPng;
    // A PNG keeps its width in bytes 16 to 19, highest byte first. PutLE writes the other way
    // round, which makes no difference for 0.
    PutLE(zeroWide, 16, 0, 4);
    EXPECT_FALSE(AssetBundle::LoadFromMemory(texture(kPng, 4, 2))) << "size differs from the PNG header";
    EXPECT_FALSE(AssetBundle::LoadFromMemory(texture(zeroWide, 0, 2))) << "zero width";
    EXPECT_FALSE(AssetBundle::LoadFromMemory(texture("not a png at all, but long enough", 3, 2)));
    // Twenty bytes end right after the width, so the height is missing.
    EXPECT_FALSE(AssetBundle::LoadFromMemory(texture(kPng.substr(0, 20), 3, 2))) << "cut PNG header";

    std::string json = BundleOf({{"m", AssetKind::Material, "[1, 2]"}});
    // The writer accepts "[1, 2]" as JSON. The last byte of the file is its closing bracket, and
    // changing that spoils the JSON without touching a length.
    json[json.size() - 1] = '}';
    EXPECT_FALSE(AssetBundle::LoadFromMemory(json)) << "material that is not JSON";
}

TEST(AssetBundle, RejectsEveryTruncation) {
    const std::string valid = BundleOf(kItems);
    for (size_t length = 0; length < valid.size(); ++length)
        ASSERT_FALSE(AssetBundle::LoadFromMemory(valid.substr(0, length))) << "cut at " << length;
}

TEST(AssetBundle, SurvivesRandomDamage) {
    // Changed bytes give either no bundle or one whose every asset loads.
    const std::string valid = BundleOf(kItems);
    // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(12345);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        int changes = 1 + static_cast<int>(random() % 4);
        // A byte may be replaced by its own value, or a text changed to other valid text, so some
        // rounds may rightly open.
        for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        auto bundle = AssetBundle::LoadFromMemory(bytes);
        if (!bundle) continue;
        ++opened;
        for (const std::string& name : bundle->GetAllAssetNames()) ASSERT_TRUE(bundle->LoadAsset(name));
    }
    // At least one damaged copy must be refused, otherwise the reader would be checking nothing
    // here.
    EXPECT_LT(opened, 3000);
}

TEST(AssetBundleWriter, RefusesAssetsAReaderWouldReject) {
    struct Case {
        const char* what;
        std::string name;
        AssetKind kind;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"empty name", "", AssetKind::Text, "x"},
        {"name too long", std::string(1025, 'n'), AssetKind::Text, "x"},
        {"name already used", "taken", AssetKind::Bytes, "x"},
        {"texture that is not a PNG", "t", AssetKind::Texture, "GIF89a......................"},
        {"template that is not JSON", "p", AssetKind::ObjectTemplate, "{\"object\":"},
        {"material that is not JSON", "m", AssetKind::Material, "shader=UI"},
        {"unknown kind", "k", static_cast<AssetKind>(9), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetBundleWriter writer;
        writer.AddText("taken", "x");
        EXPECT_THROW(writer.Add(c.name, c.kind, c.data), std::invalid_argument);
        // A refused Add must leave the writer as it was, with only "taken" in it, so a caller can
        // catch the exception and go on.
        EXPECT_EQ(writer.count(), 1u);
    }
    AssetBundleWriter longest;
    longest.AddText(std::string(1024, 'n'), "x");  // the longest name allowed
    EXPECT_TRUE(AssetBundle::LoadFromMemory(longest.ToBytes()));
}
