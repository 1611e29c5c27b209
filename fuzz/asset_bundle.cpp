// libFuzzer target: outside bytes opened as an asset bundle are refused or read whole, never crash.
#include <cstdint>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bundle = Engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size));
    if (!bundle) return 0;
    // Whatever opens loads every asset, and the writer accepts all of it again (reader and writer agree).
    Engine::AssetBundleWriter writer;
    for (const std::string& name : bundle->GetAllAssetNames()) {
        Engine::Ref<Engine::Asset> asset = bundle->LoadAsset(name);
        if (!asset) __builtin_trap();
        writer.Add(name, asset->kind(), asset->text());
    }
    auto again = Engine::AssetBundle::LoadFromMemory(writer.ToBytes());
    if (!again || again->GetAllAssetNames() != bundle->GetAllAssetNames()) __builtin_trap();
    bundle->Unload(true);
    return 0;
}
