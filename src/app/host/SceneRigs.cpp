// Scene rig document fields resolved through the resource kit.
#include "app/host/SceneRigs.h"

#include <memory>
#include <string>

#include "engine/rig/RigGraphic.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"

namespace App {

void InstallSceneRigLookup() {
    Engine::Rig::SetRigDataLookup([](const std::string& name) -> Engine::Asset* {
        Kit::Catalog& catalog = Kit::Catalog::Instance();
        if (!catalog.hasTable()) return nullptr;  // the table is read when the shell starts its resources
        static std::shared_ptr<Kit::Loader> loader;
        if (!loader || loader->recycled()) loader = catalog.AllocLoader();
        return loader->LoadAsset(name, Engine::AssetKind::Text);
    });
}

}  // namespace App
