// Script face of the screenshot capture: CaptureScreenshotMgr.Instance and CaptureScreenshot([name]).
#include "services/CaptureScreenshotMgrApi.h"

#include "lua/binding/Binding.h"
#include "services/CaptureScreenshotMgr.h"

namespace Lua::Api {
namespace {

int Instance(lua_State* L) {
    PushPointer(L, &CaptureScreenshotMgr::Instance());
    return 1;
}

// The name may be left out or nil (an automatic name); a refused name is a Lua error.
int CaptureScreenshot(lua_State* L) {
    Args args(L);
    args.Self<CaptureScreenshotMgr>().CaptureScreenshot(args.String(2, ""));
    return 0;
}

}  // namespace

void RegisterCaptureScreenshotMgr(lua_State* L) {
    ClassBuilder(L, "CaptureScreenshotMgr")
        .Type<CaptureScreenshotMgr>()
        .StaticProperty("Instance", Instance)
        .Method("CaptureScreenshot", CaptureScreenshot);
}

}  // namespace Lua::Api
