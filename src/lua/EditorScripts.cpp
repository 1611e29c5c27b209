// Editor mode switches the process-wide file loader to a folder.
#include "lua/EditorScripts.h"

#include "lua/binding/FileLoader.h"

namespace Lua {

void EnableEditorScripts(const std::string& folder) {
    LuaFileUtils::Instance().SetEditorFolder(folder);
}
void DisableEditorScripts() {
    LuaFileUtils::Instance().SetEditorFolder("");
}
bool EditorScriptsEnabled() {
    return !LuaFileUtils::Instance().editorFolder().empty();
}

}  // namespace Lua
