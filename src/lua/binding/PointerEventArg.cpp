// Pointer event data pushed as the argument of a pointer event's listeners and of script handlers.
#include <memory>

#include "engine/ui/EventData.h"
#include "lua/binding/Binding.h"

namespace Lua {

void Push(lua_State* L, const Engine::EventSystems::PointerEventData& data) {
    using P = Engine::EventSystems::PointerEventData;
    if (std::shared_ptr<const P> shared = data.weak_from_this().lock())
        PushShared(L, std::const_pointer_cast<P>(shared));
    else
        PushOwned(L, std::make_unique<P>(data));
}

}  // namespace Lua
