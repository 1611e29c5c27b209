// Scene clip fields resolved through the resource kit.
#include "app/host/SceneClips.h"

#include <memory>
#include <string>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"

namespace App {

void InstallSceneClipLookup() {
    Engine::AudioSource::SetClipLookup([](const std::string& name) -> Engine::AudioClip* {
        Kit::Catalog& catalog = Kit::Catalog::Instance();
        if (!catalog.hasTable()) return nullptr;  // the table is read when the shell starts its resources
        static std::shared_ptr<Kit::Loader> loader;
        if (!loader || loader->recycled()) loader = catalog.AllocLoader();
        return dynamic_cast<Engine::AudioClip*>(loader->LoadAsset(name, Engine::AssetKind::AudioClip));
    });
}

}  // namespace App
