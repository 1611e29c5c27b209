// The screenshot capture's script face: CaptureScreenshotMgr (library vantra_services_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterCaptureScreenshotMgr(lua_State* L);

}  // namespace Lua::Api
