// Editor mode: the file loader reads a plain folder of Lua files instead of the script bundles.
#pragma once

#include <string>

namespace Lua {

// Turns editor mode on for the process: "Init.lua" and modules by path ("ui/login.lua" for a require of
// "ui.login") are read from `folder`, and the Lua bootstrap skips the script manifest and bundles.
void EnableEditorScripts(const std::string& folder);
void DisableEditorScripts();
bool EditorScriptsEnabled();

}  // namespace Lua
