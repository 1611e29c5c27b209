// EmojiText and NicerOutline for scripts: their members are their engine bases', and the outline's
// ModifyMesh over an Engine.UI.VertexHelper.
#include "ui/TextEffectsApi.h"

#include "engine/ui/VertexHelper.h"
#include "lua/binding/Binding.h"
#include "ui/EmojiText.h"
#include "ui/NicerOutline.h"

namespace Lua::Api {

void RegisterTextEffects(lua_State* L) {
    ClassBuilder(L, "EmojiText", "Engine.UI.Text").Type<EmojiText>();
    ClassBuilder(L, "Engine.UI.Extensions.NicerOutline", "Engine.UI.Shadow")
        .Type<NicerOutline>()
        .Method("ModifyMesh", Bind<&NicerOutline::ModifyMesh>);
}

}  // namespace Lua::Api
