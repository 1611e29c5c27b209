// Texts in layouts: the sizes they offer from the text measure (wrapped at their rectangle's width for the
// height), and a change of words, size or style laying their layout out again without anyone marking it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A measure with rules simple enough to work out by hand: every byte is half the font size wide (bold
// adds one unit), a line is the font size high, lines break at newlines and then every whole number of
// bytes that fits the wrap width (at least one byte a line).
Vector2 BlockMeasure(std::string_view text, int fontSize, FontStyle style, float wrapWidth) {
    const float byteWidth = fontSize / 2.0f + (style == FontStyle::Bold ? 1 : 0);
    float widest = 0;
    int lines = 0;
    size_t from = 0;
    while (true) {
        size_t end = std::min(text.find('\n', from), text.size());
        float length = static_cast<float>(end - from);
        size_t perLine = wrapWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(wrapWidth / byteWidth)) : 0;
        if (perLine > 0 && end - from > perLine) {
            lines += static_cast<int>((end - from + perLine - 1) / perLine);
            widest = std::max(widest, perLine * byteWidth);
        } else {
            lines += 1;
            widest = std::max(widest, length * byteWidth);
        }
        if (end >= text.size()) break;
        from = end + 1;
    }
    if (text.empty()) return {0, 0};
    return {widest, static_cast<float>(lines * fontSize)};
}

// Installs BlockMeasure for a test and puts back what was there.
struct MeasureInstalled {
    TextMeasure previous = SetTextMeasure(BlockMeasure);
    ~MeasureInstalled() { SetTextMeasure(std::move(previous)); }
};

Text& MakeText(const char* name, GameObject* parent, std::string words, int fontSize = 10) {
    GameObject& go = GameObject::Create(name, parent, true);
    auto& text = go.AddComponent<Text>();
    text.text = std::move(words);
    text.fontSize = fontSize;
    return text;
}

TEST(Text, OffersItsMeasuredSizeWrappedAtItsWidthForTheHeight) {
    MeasureInstalled measure;
    struct Case {
        const char* name;
        std::string text;
        int fontSize;
        FontStyle style;
        float rectWidth;
        Vector2 preferred;
    };
    const Case cases[] = {
        // 5 bytes of 5 units; the rectangle holds them on one line.
        {"one line", "Hello", 10, FontStyle::Normal, 100, {25, 10}},
        // 20 bytes of 5 units into 100: they just fit on one line.
        {"exactly the width", "abcdefghijklmnopqrst", 10, FontStyle::Normal, 100, {100, 10}},
        // 25 bytes into 50 units: 10 a line, three lines; the width stays the unbroken line's.
        {"wrapped to three lines", "abcdefghijklmnopqrstuvwxy", 10, FontStyle::Normal, 50, {125, 30}},
        {"newlines", "ab\nabcd\na", 20, FontStyle::Normal, 1000, {40, 60}},
        {"bold is wider", "abcd", 10, FontStyle::Bold, 100, {24, 10}},
        {"no width: broken only at newlines", "abcdefghij\nab", 10, FontStyle::Normal, 0, {50, 20}},
        {"empty", "", 10, FontStyle::Normal, 100, {0, 0}},
    };
    for (const Case& c : cases) {
        World world;
        Text& text = MakeText("Label", nullptr, c.text, c.fontSize);
        text.fontStyle = c.style;
        text.gameObject().rectTransform()->SetSizeDelta({c.rectWidth, 10});
        EXPECT_FLOAT_EQ(text.preferredWidth(), c.preferred.x) << c.name;
        EXPECT_FLOAT_EQ(text.preferredHeight(), c.preferred.y) << c.name;
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(*text.gameObject().rectTransform(), 0), c.preferred.x)
            << c.name;
        EXPECT_EQ(text.minWidth(), 0) << c.name;
    }
}

TEST(Text, WithoutAMeasureHasNoOpinion) {
    World world;
    TextMeasure previous = SetTextMeasure(nullptr);
    Text& text = MakeText("Label", nullptr, "Hello");
    EXPECT_EQ(text.preferredWidth(), -1);
    EXPECT_EQ(text.preferredHeight(), -1);
    SetTextMeasure(std::move(previous));
}

TEST(Text, AFitterFollowsItsWordsSizeAndStyleWithoutBeingMarked) {
    MeasureInstalled measure;
    World world;
    Text& text = MakeText("Label", nullptr, "Hello");
    auto& fitter = text.gameObject().AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform& rect = *text.gameObject().rectTransform();
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(rect), (Vector2{25, 10}));

    const int64_t before = LayoutRebuilder::rebuildCount();
    world.Step(0.016);  // nothing changed: nothing laid out
    EXPECT_EQ(LayoutRebuilder::rebuildCount(), before);

    text.text = "Hello, world";  // a plain assignment, as scripts make it
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(rect), (Vector2{60, 10}));
    EXPECT_EQ(LayoutRebuilder::rebuildCount(), before + 1);

    text.fontSize = 20;
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(rect), (Vector2{120, 20}));

    text.fontStyle = FontStyle::Bold;
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(rect), (Vector2{132, 20}));
    EXPECT_EQ(LayoutRebuilder::rebuildCount(), before + 3);
}

TEST(Text, InAColumnTakesTheHeightOfItsLinesAtTheColumnsWidth) {
    MeasureInstalled measure;
    World world;
    GameObject& column = GameObject::Create("Column", nullptr, true);
    column.rectTransform()->SetSizeDelta({50, 300});
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.SetChildForceExpandHeight(false);
    group.SetSpacing(2);
    Text& first = MakeText("First", &column, "abcdefghijklmnopqrstuvwxy");  // three lines of 10 at width 50
    Text& second = MakeText("Second", &column, "abc");
    auto& fitter = column.AddComponent<ContentSizeFitter>();
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(*first.gameObject().rectTransform()), (Vector2{50, 30}));
    EXPECT_EQ(RectSizeOf(*second.gameObject().rectTransform()), (Vector2{50, 10}));
    EXPECT_FLOAT_EQ(RectSizeOf(*column.rectTransform()).y, 30 + 2 + 10);

    // Shorter words: one line, and the column shrinks with them the next frame.
    first.text = "abcde";
    world.Step(0.016);
    EXPECT_EQ(RectSizeOf(*first.gameObject().rectTransform()), (Vector2{50, 10}));
    EXPECT_FLOAT_EQ(RectSizeOf(*column.rectTransform()).y, 10 + 2 + 10);

    // A text switched off leaves the column; back on, it takes its place again.
    second.SetEnabled(false);
    world.Step(0.016);
    EXPECT_FLOAT_EQ(RectSizeOf(*column.rectTransform()).y, 10 + 2 + 0);
    second.SetEnabled(true);
    world.Step(0.016);
    EXPECT_FLOAT_EQ(RectSizeOf(*column.rectTransform()).y, 10 + 2 + 10);
}

}  // namespace
