// Scene picture fields resolved through the resource kit; emoji labels pointed at the chat store's table.
#include "app/host/ScenePictures.h"

#include <memory>
#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"
#include "services/SaveChat.h"
#include "ui/EmojiText.h"

namespace App {

void InstallScenePictures() {
    Engine::UI::SetPictureLookup([](const std::string& name) -> Engine::Asset* {
        Kit::Catalog& catalog = Kit::Catalog::Instance();
        if (!catalog.hasTable()) return nullptr;  // the table is read when the shell starts its resources
        static std::shared_ptr<Kit::Loader> loader;
        if (!loader || loader->recycled()) loader = catalog.AllocLoader();
        return loader->LoadSprite(name);
    });
    EmojiText::SetTableSource([] { return &SaveChat::Instance().emojiText; });
}

}  // namespace App
