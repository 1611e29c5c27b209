// The script face of the emoji label and the nicer outline (library vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

// EmojiText (global, an Engine.UI.Text) and Engine.UI.Extensions.NicerOutline (an Engine.UI.Shadow, with
// ModifyMesh); the Engine.UI.VertexHelper it takes is the lower layers' (RegisterMesh).
void RegisterTextEffects(lua_State* L);

}  // namespace Lua::Api
