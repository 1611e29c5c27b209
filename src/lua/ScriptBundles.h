// Script bundles for the file loader: an engine asset bundle holding one script as a text asset.
#pragma once

#include <memory>

#include "lua/binding/FileLoader.h"

namespace Engine {
class AssetBundle;
}

namespace Lua {

// The file loader's view of an opened bundle (null stays null: the key is registered with nothing to
// find). Destroying it unloads the bundle with every asset read from it.
std::unique_ptr<ScriptBundle> OpenScriptBundle(std::unique_ptr<Engine::AssetBundle> bundle);

}  // namespace Lua
