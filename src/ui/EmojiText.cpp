// The shared emoji index, rebuilt when the table's text changes, and the keys found in a label's text.
#include "ui/EmojiText.h"

#include <unordered_map>

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "ui/EmojiTable.h"

namespace {

struct SharedIndex {
    EmojiText::TableSource source;
    std::string builtFrom;
    std::unordered_map<std::string, Engine::Rect> cells;
    int builds = 0;
    bool built = false;
};

SharedIndex& Shared() {
    static SharedIndex index;  // main thread only, as every label
    return index;
}

// The index for the table's current text, built again when that text differs from the last one read.
const SharedIndex& CurrentIndex() {
    SharedIndex& s = Shared();
    const std::string* table = s.source ? s.source() : nullptr;
    static const std::string empty;
    if (!table) table = &empty;
    if (!s.built || *table != s.builtFrom) {
        s.builtFrom = *table;
        s.cells = UI::ParseEmojiTable(*table);
        s.built = true;
        ++s.builds;
    }
    return s;
}

}  // namespace

void EmojiText::SetTableSource(TableSource source) {
    Shared().source = std::move(source);
    Shared().built = false;
}

int EmojiText::indexBuilds() {
    return Shared().builds;
}

void EmojiText::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    Text::Deserialize(f, ctx);
    ctx.Read(f, "atlas", atlasName);
}

void EmojiText::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    Text::Serialize(f, ctx);
    ctx.Write(f, "atlas", atlasName);
}

const Engine::Asset* EmojiText::inlineAtlas() const {
    if (Engine::Asset* a = atlas.get()) return a;
    return Engine::UI::LookUpPicture(atlasName);
}

const std::vector<Engine::UI::Text::InlinePicture>& EmojiText::inlinePictures() const {
    const SharedIndex& index = CurrentIndex();
    if (_picturesBuild != index.builds || _picturesText != text) {
        _pictures.clear();
        UI::FindEmojiKeys(text, index.cells, [&](const UI::EmojiMatch& m) {
            _pictures.push_back({m.start, m.length, m.cell});
        });
        _picturesText = text;
        _picturesBuild = index.builds;
    }
    return _pictures;
}
