// EmojiText: a text label that shows the keys of the chat store's emoji table as cells of its atlas picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Widgets.h"

class EmojiText : public Engine::UI::Text {
public:
    std::string TypeName() const override { return "EmojiText"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "EmojiText" || Engine::UI::Text::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    // The atlas picture set by code (a texture or a sprite); when null, the asset `atlasName` names.
    Engine::Ref<Engine::Asset> atlas;
    std::string atlasName;

    const Engine::Asset* inlineAtlas() const override;
    // The keys of the table found in the text, each with its cell; worked out again when the text or the
    // table changed.
    const std::vector<InlinePicture>& inlinePictures() const override;

    // Where the table's text is read: the host points it at the chat store's emojiText. The index is built
    // again whenever that text changes, so a label drawn before the table loaded shows emoji once it has.
    using TableSource = std::function<const std::string*()>;
    static void SetTableSource(TableSource source);
    // How many times the shared index has been built (for tests).
    static int indexBuilds();

private:
    mutable std::vector<InlinePicture> _pictures;
    mutable std::string _picturesText;  // the text _pictures were found in
    mutable int _picturesBuild = -1;    // the index build they were found with
};
