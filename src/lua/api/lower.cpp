// The script faces of the layers below the Lua bridge, as one list.
#include "lua/api/Api.h"

namespace Lua::Api {

Bindings::ScriptApi LowerLayerApi() {
    return {RegisterEngine,    RegisterUI,  RegisterMesh,  RegisterLayout,   RegisterAudio,
            RegisterAnimation, RegisterRig, RegisterShell, RegisterResources};
}

}  // namespace Lua::Api
