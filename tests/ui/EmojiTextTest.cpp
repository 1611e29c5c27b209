// Emoji labels: the table's lines read into cells, keys found in a text, the cells drawn where the keys
// stand, and the index built again when the table's text changes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"
#include "ui/EmojiTable.h"
#include "ui/EmojiText.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

const std::string kTable =
    "id\tkey\tname\tx\ty\tsize\n"
    "1\t[smile]\tsmile\t0\t0\t32\n"
    "\n"
    "2\t[heart]\theart\t32\t0\t32\r\n"
    "3\t[short]\tshort\t0\n"          // too few fields: left out
    "4\t[bad]\tbad\tx\t0\t32\n"       // not a number: left out
    "5\t[huge]\thuge\t0\t0\t1e30\n";  // no cell of any picture: left out

TEST(EmojiTable, ReadsKeyAndCellOfEveryWholeLineAfterTheHeader) {
    auto index = ::UI::ParseEmojiTable(kTable);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("[smile]").x, 0);
    EXPECT_EQ(index.at("[heart]").x, 32);
    EXPECT_EQ(index.at("[heart]").width, 32);
    EXPECT_EQ(index.at("[heart]").height, 32);
    EXPECT_TRUE(::UI::ParseEmojiTable("id\tkey\tname\tx\ty\tsize").empty());  // a header alone
    EXPECT_TRUE(::UI::ParseEmojiTable("").empty());
}

TEST(EmojiTable, FindsOnlyBracketedNamesOfLettersAndDigitsThatTheIndexHolds) {
    auto index = ::UI::ParseEmojiTable(kTable);
    struct Case {
        std::string text;
        std::vector<std::pair<size_t, size_t>> found;  // start, length
    } cases[] = {
        {"a[smile]b", {{1, 7}}},   {"[smile][heart]", {{0, 7}, {7, 7}}},
        {"[[smile]]", {{1, 7}}},   {"[sm ile] [] [nope] [smile", {}},
        {"[smile-1] [Smile]", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<size_t, size_t>> found;
        ::UI::FindEmojiKeys(c.text, index,
                            [&](const ::UI::EmojiMatch& m) { found.emplace_back(m.start, m.length); });
        EXPECT_EQ(found, c.found) << c.text;
    }
}

// A 64x32 atlas: the smile cell red, the heart cell green.
std::unique_ptr<Texture> Atlas() {
    PixelImage picture(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &picture.rgba[(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0, p[1] = x < 32 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    std::vector<uint8_t> png = EncodePng(picture);
    return std::make_unique<Texture>("emoji.png", std::string(png.begin(), png.end()), 64, 32);
}

struct Columns {
    int firstRed = -1, firstGreen = -1, redCount = 0, greenCount = 0;
};
Columns Scan(const PixelImage& frame) {
    Columns c;
    for (int x = 0; x < frame.width; ++x)
        for (int y = 0; y < frame.height; ++y) {
            Color32 p = frame.At(x, y);
            if (p.r > 200 && p.g < 50 && p.b < 50) {
                if (c.firstRed < 0) c.firstRed = x;
                ++c.redCount;
            }
            if (p.g > 200 && p.r < 50 && p.b < 50) {
                if (c.firstGreen < 0) c.firstGreen = x;
                ++c.greenCount;
            }
        }
    return c;
}

struct EmojiScreen {
    std::string table;
    World world;
    GameObject& canvas = []() -> GameObject& {
        GameObject& go = GameObject::Create("Canvas", nullptr, true);
        go.AddComponent<Engine::UI::Canvas>();
        go.AddComponent<Engine::UI::CanvasScaler>().referenceResolution = {300, 100};
        return go;
    }();
    std::unique_ptr<Texture> atlas = Atlas();
    EmojiText& label = [this]() -> EmojiText& {
        GameObject& go = GameObject::Create("Chat", &canvas, true);
        go.rectTransform()->SetSizeDelta({280, 60});
        auto& l = go.AddComponent<EmojiText>();
        l.atlas = atlas.get();
        l.fontSize = 20;
        l.alignment = Engine::UI::TextAnchor::MiddleLeft;
        return l;
    }();
    UIRenderer renderer{300, 100};
    EmojiScreen() {
        EmojiText::SetTableSource([this] { return &table; });
    }
    ~EmojiScreen() { EmojiText::SetTableSource(nullptr); }
    PixelImage Draw() {
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

TEST(EmojiText, DrawsTheCellsWhereTheKeysStandInTheText) {
    EmojiScreen s;
    s.table = kTable;
    s.label.text = "ab[smile]cd[heart]";
    Columns c = Scan(s.Draw());
    // The label starts at x 10; the cells follow the letters before them, smile before heart.
    ASSERT_GT(c.redCount, 100);
    ASSERT_GT(c.greenCount, 100);
    EXPECT_GT(c.firstRed, 15);
    EXPECT_LT(c.firstRed, 60);
    EXPECT_GT(c.firstGreen, c.firstRed + 20);
    EXPECT_EQ(s.label.inlinePictures().size(), 2u);
    EXPECT_EQ(s.label.inlinePictures()[0].start, 2u);

    s.label.text = "[heart]";  // a changed text finds its keys again
    c = Scan(s.Draw());
    EXPECT_EQ(c.redCount, 0);
    EXPECT_GT(c.greenCount, 100);
    EXPECT_LT(c.firstGreen, 14);
}

TEST(EmojiText, ALabelDrawnBeforeTheTableLoadedShowsItsEmojiOnceItHas) {
    EmojiScreen s;
    s.label.text = "hi [smile]";
    const int builds = EmojiText::indexBuilds();
    Columns before = Scan(s.Draw());
    EXPECT_EQ(before.redCount, 0);  // no table yet: the key is plain text
    s.Draw();
    EXPECT_EQ(EmojiText::indexBuilds(), builds + 1);  // built once while the text stays
    s.table = kTable;                                 // the chat store's load finished
    Columns after = Scan(s.Draw());
    EXPECT_GT(after.redCount, 100);
    EXPECT_EQ(EmojiText::indexBuilds(), builds + 2);
}

TEST(EmojiText, WithoutAnAtlasTheKeysStayText) {
    EmojiScreen s;
    s.table = kTable;
    s.label.atlas = nullptr;
    s.label.text = "[smile]";
    Columns c = Scan(s.Draw());
    EXPECT_EQ(c.redCount, 0);
}

}  // namespace
