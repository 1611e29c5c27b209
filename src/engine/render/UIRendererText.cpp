// The interface renderer's texts: the block placed by the text's alignment, in its style, and texts with
// pictures in them (an emoji label's) laid out line by line in runs.
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/render/FontStyle.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

namespace Engine::Render {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};

// Where a span `size` long starts in a box `room` long: at its start, centred or at its end.
float PlaceIn(float room, float size, int place) {
    return place == 0 ? 0 : place == 1 ? (room - size) / 2 : room - size;
}
int PlaceIn(int room, int size, int place) {
    return place == 0 ? 0 : place == 1 ? (room - size) / 2 : room - size;
}

}  // namespace

void UIRenderer::DrawText(const UI::Text& text, const Placed& placed, const Quad& quad, Color32 colour,
                          float canvasScale) {
    const float pixelsPerUnit = placed.size.y > 0 ? quad.Height() / placed.size.y : canvasScale;
    const float pixelSize =
        std::min(text.fontSize * pixelsPerUnit, static_cast<float>(kLargestTextPixelSize));
    if (!std::isfinite(pixelSize) || pixelSize < 0.5f || text.text.empty()) return;
    if (text.inlineAtlas() && !text.inlinePictures().empty())
        return DrawRichText(text, quad, pixelSize, colour);

    const float boxWidth = quad.Width(), boxHeight = quad.Height();
    const int place = UI::HorizontalPlace(text.alignment), rowPlace = UI::VerticalPlace(text.alignment);
    TextKeyView key(text.text, static_cast<int>(std::lround(pixelSize)), kWhite,
                    std::max(static_cast<int>(std::lround(boxWidth)), 0), TtfStyle(text.fontStyle), place);
    const TextCache::Drawn* drawn = _texts->Get(key);
    if (!drawn) return;
    SDL_Rect src{0, 0, drawn->width, drawn->height};
    if (quad.Upright()) {
        // Drawn at the texture's own size, so glyphs stay sharp.
        SDL_Rect box = PixelBox(quad, _height);
        const int left = box.x + PlaceIn(box.w, drawn->width, place);
        const int top = box.y + PlaceIn(box.h, drawn->height, rowPlace);
        // A plain copy of the texture changes only the pixels under its content: that part alone is
        // copied (a wrapped text's texture is as wide as its box, mostly transparent). Soft edges draw
        // the whole texture as triangles, whose sampling the cut would move.
        if (!_painter->softEdges().active()) {
            src = drawn->content;
            if (src.w <= 0 || src.h <= 0) return;
        }
        const float x0 = static_cast<float>(left + src.x), x1 = x0 + static_cast<float>(src.w);
        const float y0 = static_cast<float>(_height - top - src.y - src.h),
                    y1 = y0 + static_cast<float>(src.h);
        Quad at{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
        _painter->Picture(at, drawn->texture, src, drawn->width, drawn->height, colour);
        return;
    }
    if (boxWidth <= 0 || boxHeight <= 0) return;
    const float fw = drawn->width / boxWidth, fh = drawn->height / boxHeight;
    const float u0 = PlaceIn(1.0f, fw, place);
    const float vTop = 1 - PlaceIn(1.0f, fh, rowPlace);
    _painter->Picture(quad.Part(u0, vTop - fh, u0 + fw, vTop), drawn->texture, src, drawn->width,
                      drawn->height, colour);
}

void UIRenderer::DrawRichText(const UI::Text& text, const Quad& quad, float pixelSize, Color32 colour) {
    const int size = static_cast<int>(std::lround(pixelSize));
    const int style = TtfStyle(text.fontStyle);
    TTF_Font* font = _texts->FontFor(size, style);
    if (!font) return;
    const std::vector<UI::Text::InlinePicture>& pictures = text.inlinePictures();
    const std::string_view all = text.text;
    const float lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    const float cellSize = static_cast<float>(TTF_FontHeight(font));

    // Runs of one line: calls run(isPicture, bytes or picture index, x) left to right; returns the width.
    auto walkLine = [&](size_t from, size_t to, size_t& pic, auto&& run) {
        float x = 0;
        size_t at = from;
        while (at < to) {
            size_t next = pic < pictures.size() && pictures[pic].start < to ? pictures[pic].start : to;
            if (next > at) {
                int w = 0, h = 0;
                std::string piece(all.substr(at, next - at));
                TTF_SizeUTF8(font, piece.c_str(), &w, &h);
                run(false, at, next, x);
                x += static_cast<float>(w);
            }
            if (next < to) {
                run(true, pic, pic, x);
                x += cellSize;
                at = pictures[pic].start + pictures[pic].length;
                ++pic;
            } else {
                at = to;
            }
        }
        return x;
    };
    auto noRun = [](bool, size_t, size_t, float) {};

    // Measure the block: the widest line and the number of lines.
    float blockWidth = 0;
    int lines = 0;
    {
        size_t pic = 0;
        for (size_t from = 0;; ++lines) {
            size_t end = std::min(all.find('\n', from), all.size());
            blockWidth = std::max(blockWidth, walkLine(from, end, pic, noRun));
            if (end >= all.size()) {
                ++lines;
                break;
            }
            from = end + 1;
        }
    }
    const float boxWidth = quad.Width(), boxHeight = quad.Height();
    if (boxWidth <= 0 || boxHeight <= 0) return;
    const int place = UI::HorizontalPlace(text.alignment), rowPlace = UI::VerticalPlace(text.alignment);
    const float blockHeight = lineSkip * static_cast<float>(lines);
    const float blockLeft = PlaceIn(boxWidth, blockWidth, place);
    const float blockTop = PlaceIn(boxHeight, blockHeight, rowPlace);  // pixels down from the box's top

    const Asset* atlasAsset = text.inlineAtlas();
    if (auto* sprite = dynamic_cast<const Sprite*>(atlasAsset)) atlasAsset = sprite->texture();
    const TextureCache::Drawn* atlas = atlasAsset ? _textures->Get(*atlasAsset) : nullptr;

    // Box pixels (x right, y down from the top left) to fractions of the quad.
    auto part = [&](float x, float y, float w, float h) {
        return quad.Part(x / boxWidth, 1 - (y + h) / boxHeight, (x + w) / boxWidth, 1 - y / boxHeight);
    };
    size_t pic = 0;
    size_t from = 0;
    for (int line = 0; line < lines; ++line) {
        size_t end = std::min(all.find('\n', from), all.size());
        size_t measurePic = pic;
        const float lineWidth = walkLine(from, end, measurePic, noRun);
        const float left = blockLeft + PlaceIn(blockWidth, lineWidth, place);
        const float top = blockTop + lineSkip * static_cast<float>(line);
        walkLine(from, end, pic, [&](bool isPicture, size_t a, size_t b, float x) {
            if (isPicture) {
                if (!atlas) return;
                const Rect& cell = pictures[a].cell;
                SDL_Rect src{static_cast<int>(std::lround(cell.x)), static_cast<int>(std::lround(cell.y)),
                             static_cast<int>(std::lround(cell.width)),
                             static_cast<int>(std::lround(cell.height))};
                _painter->Picture(part(left + x, top + (lineSkip - cellSize) / 2, cellSize, cellSize),
                                  atlas->texture, src, atlas->width, atlas->height,
                                  Color32{255, 255, 255, colour.a});
                return;
            }
            const TextCache::Drawn* drawn =
                _texts->Get(TextKeyView(all.substr(a, b - a), size, kWhite, 0, style, 0));
            if (!drawn) return;
            SDL_Rect src{0, 0, drawn->width, drawn->height};
            _painter->Picture(
                part(left + x, top, static_cast<float>(drawn->width), static_cast<float>(drawn->height)),
                drawn->texture, src, drawn->width, drawn->height, colour);
        });
        from = end + 1;
    }
}

}  // namespace Engine::Render
