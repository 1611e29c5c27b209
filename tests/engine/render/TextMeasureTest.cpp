// Texts measured for layouts with the interface font: the same block the renderer draws, wrapped or not,
// and a fitted label laid out from it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/SdlLibraries.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextMeasure.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

// The renderer's own text textures, for comparing sizes with what is drawn.
struct DrawnTexts {
    // Declared first, so it is set up before the surface, renderer and font cache are made and is
    // destroyed after the destructor body has released them.
    SdlLibraries libraries;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // The 8x8 target is only there because a renderer needs one; the tests read the sizes of the
    // text blocks and no pixels.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<TextCache> texts = std::make_unique<TextCache>(renderer, UIRenderer::DefaultFontPath());
    ~DrawnTexts() {
        texts.reset();  // its textures belong to the renderer
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

TEST(FontTextMeasure, MeasuresTheBlockTheRendererDraws) {
    // `style` and `ttfStyle` must name the same style, one for the measure and one for the
    // renderer's cache. `wrap` is a width in pixels, with 0 for no wrapping.
    struct Case {
        const char* name;
        std::string text;
        int size;
        UI::FontStyle style;
        int ttfStyle;
        int wrap;
    };
    const Case cases[] = {
        {"one line", "Hello, world", 18, UI::FontStyle::Normal, TTF_STYLE_NORMAL, 0},
        {"bold", "Hello, world", 18, UI::FontStyle::Bold, TTF_STYLE_BOLD, 0},
        {"lines at newlines", "first\nsecond line\nthird", 14, UI::FontStyle::Normal, TTF_STYLE_NORMAL, 0},
        {"wrapped at 60", "several words that will not fit on one line", 14, UI::FontStyle::Normal,
         TTF_STYLE_NORMAL, 60},
        {"Chinese wrapped", "正在下载更新文件，请稍后", 20, UI::FontStyle::Italic, TTF_STYLE_ITALIC, 90},
    };
    DrawnTexts drawn;
    FontTextMeasure measure(UIRenderer::DefaultFontPath());
    for (const Case& c : cases) {
        const TextCache::Drawn* block =
            drawn.texts->Get(TextKeyView(c.text, c.size, {255, 255, 255, 255}, c.wrap, c.ttfStyle, 1));
        // Stops the test here, since the block is dereferenced below.
        ASSERT_NE(block, nullptr) << c.name;
        Vector2 size = measure.Measure(c.text, c.size, c.style, static_cast<float>(c.wrap));
        // Compared without a tolerance: a label fitted to a measure even one pixel narrower than
        // the drawn block could not hold its text.
        EXPECT_EQ(size.x, block->width) << c.name;
        EXPECT_EQ(size.y, block->height) << c.name;
    }
    // Wrapping makes more, narrower lines.
    Vector2 one = measure.Measure(cases[3].text, 14, UI::FontStyle::Normal, 0);
    // cases[3] is the "wrapped at 60" row, so this index and the sizes 14 and 60 depend on the
    // order of the table.
    Vector2 wrapped = measure.Measure(cases[3].text, 14, UI::FontStyle::Normal, 60);
    EXPECT_LE(wrapped.x, 60);
    // `one` is the height of a single line, so this asks for at least three lines at width 60.
    EXPECT_GE(wrapped.y, 3 * one.y);
    // An empty text and a font size of 0 both measure as nothing, without a line's height left
    // over.
    EXPECT_EQ(measure.Measure("", 14, UI::FontStyle::Normal, 0), (Vector2{0, 0}));
    EXPECT_EQ(measure.Measure("x", 0, UI::FontStyle::Normal, 0), (Vector2{0, 0}));
}

TEST(ScopedTextMeasure, GivesTextsTheirFontSizeWhileItLives) {
    World world;
    GameObject& go = GameObject::Create("Label", nullptr, true);
    auto& text = go.AddComponent<UI::Text>();
    text.text = "Hello, world";
    text.fontSize = 18;
    auto& fitter = go.AddComponent<UI::ContentSizeFitter>();
    // Both axes take the preferred size, so the label's rectangle should end up exactly as large
    // as the measured text.
    fitter.SetHorizontalFit(UI::ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(UI::ContentSizeFitter::FitMode::PreferredSize);
    {
        // Installed for this block only; the check after the closing brace relies on its
        // destructor having run.
        ScopedTextMeasure installed;
        const Vector2 expected = installed.measure().Measure("Hello, world", 18, UI::FontStyle::Normal, 0);
        // Rules out a match between two empty or tiny sizes in the comparison below.
        ASSERT_GT(expected.x, 50);
        // No frame is stepped in this test, so the layout has to be rebuilt by hand before the
        // rectangle is read.
        UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*go.rectTransform());
        EXPECT_EQ(UI::RectSizeOf(*go.rectTransform()), expected);
    }
    EXPECT_EQ(text.preferredWidth(), -1);  // the measure before it (none) is back
}

}  // namespace
