// Reads a script's text out of an engine asset bundle.
#include "lua/ScriptBundles.h"

#include "engine/AssetBundle.h"

namespace Lua {
namespace {

// Adapts an engine asset bundle to the file loader's ScriptBundle interface: OpenScriptBundle
// wraps the bundle it is given, and ReadAsset hands out an asset's text as a string.
class EngineScriptBundle : public ScriptBundle {
public:
    explicit EngineScriptBundle(std::unique_ptr<Engine::AssetBundle> bundle) : _bundle(std::move(bundle)) {}
    ~EngineScriptBundle() override { _bundle->Unload(true); }

    std::optional<std::string> ReadAsset(const std::string& assetName) override {
        Engine::Ref<Engine::Asset> asset = _bundle->LoadAsset(assetName);
        // An asset that does not load gives nullopt, which keeps it apart from one with empty
        // text.
        if (!asset) return std::nullopt;
        return asset->text();
    }

private:
    std::unique_ptr<Engine::AssetBundle> _bundle;
};

}  // namespace

std::unique_ptr<ScriptBundle> OpenScriptBundle(std::unique_ptr<Engine::AssetBundle> bundle) {
    if (!bundle) return nullptr;
    return std::make_unique<EngineScriptBundle>(std::move(bundle));
}

}  // namespace Lua
