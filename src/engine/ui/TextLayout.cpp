// A text's part in layouts: its sizes from the host's text measure, and the changes the layout pass notices.
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {
namespace {

struct MeasureHolder {
    TextMeasure measure;
    uint64_t generation = 1;  // a new measure makes every cached answer stale
};
MeasureHolder& Holder() {
    static MeasureHolder holder;  // main thread only, set by the host
    return holder;
}

}  // namespace

TextMeasure SetTextMeasure(TextMeasure measure) {
    MeasureHolder& holder = Holder();
    ++holder.generation;
    TextMeasure previous = std::move(holder.measure);
    holder.measure = std::move(measure);
    return previous;
}

Vector2 Text::MeasureCached(Measured& cache, float wrapWidth) const {
    const MeasureHolder& holder = Holder();
    if (cache.generation == holder.generation && cache.fontSize == fontSize && cache.style == fontStyle &&
        cache.wrapWidth == wrapWidth && cache.text == text)
        return cache.size;
    Vector2 size = holder.measure(text, fontSize, fontStyle, wrapWidth);
    if (!std::isfinite(size.x) || !std::isfinite(size.y)) size = {0, 0};
    cache = {text, fontSize, fontStyle, wrapWidth, size, holder.generation};
    return size;
}

float Text::preferredWidth() const {
    if (!Holder().measure) return -1;
    return MeasureCached(_width, 0).x;
}

float Text::preferredHeight() const {
    if (!Holder().measure) return -1;
    // Broken to the rectangle's width as laid out so far (the vertical pass runs after the horizontal one).
    const RectTransform* rect = gameObject().rectTransform();
    float width = rect ? RectSizeOf(*rect).x : 0;
    if (!(width > 0) || !std::isfinite(width)) width = 0;
    return MeasureCached(_height, width).y;
}

bool Text::TakeLayoutChange() {
    if (_laidOutFontSize == fontSize && _laidOutStyle == fontStyle && _laidOutText == text) return false;
    _laidOutText = text;
    _laidOutFontSize = fontSize;
    _laidOutStyle = fontStyle;
    return true;
}

void Text::OnEnable() {
    TakeLayoutChange();
    LayoutRebuilder::Watch(*this);
    // A text coming or going changes what its layout holds.
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void Text::OnDisable() {
    LayoutRebuilder::Unwatch(*this);
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

}  // namespace Engine::UI
