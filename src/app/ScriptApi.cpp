// The host's script API list. It sits here, above `Main`, because the account switch's script face links
// the entry library that `Main` lives in; the list one level up keeps every library link pointing down.
#include "app/ScriptApi.h"

#include "lua/api/Api.h"
#include "net/session/GameSessionApi.h"
#include "sdk/ChannelSdkApi.h"
#include "sdk/CurTapDBMgrApi.h"
#include "services/AudioMgrApi.h"
#include "services/CaptureScreenshotMgrApi.h"
#include "services/SaveChatApi.h"
#include "shell/entry/AccountSwitchManagerApi.h"
#include "ui/CircleListApi.h"
#include "ui/ComplexButtonApi.h"
#include "ui/FollowTargetApi.h"
#include "ui/HUDApi.h"
#include "ui/InteractionWidgetsApi.h"
#include "ui/LineApi.h"
#include "ui/ListItemsApi.h"
#include "ui/LoopScrollRectApi.h"
#include "ui/TextEffectsApi.h"
#include "ui/UserGuidanceApi.h"

namespace App {

void SetHostScriptApi() {
    Lua::Bindings::ScriptApi api = Lua::Api::LowerLayerApi();
    api.push_back(Lua::Api::RegisterNet);
    api.push_back(Lua::Api::RegisterEntry);
    api.push_back(Lua::Api::RegisterChannelSdk);
    api.push_back(Lua::Api::RegisterCurTapDBMgr);
    api.push_back(Lua::Api::RegisterSaveChat);
    api.push_back(Lua::Api::RegisterAudioMgr);
    api.push_back(Lua::Api::RegisterCaptureScreenshotMgr);
    api.push_back(Lua::Api::RegisterHUD);
    api.push_back(Lua::Api::RegisterListItems);
    api.push_back(Lua::Api::RegisterComplexButton);
    api.push_back(Lua::Api::RegisterTextEffects);
    api.push_back(Lua::Api::RegisterCircleList);
    api.push_back(Lua::Api::RegisterRegularScrollRect);
    api.push_back(Lua::Api::RegisterLoopScrollRect);
    api.push_back(Lua::Api::RegisterInteractionWidgets);
    api.push_back(Lua::Api::RegisterFollowTarget);
    api.push_back(Lua::Api::RegisterUserGuidance);
    api.push_back(Lua::Api::RegisterLine);
    Lua::Bindings::SetScriptApi(std::move(api));
}

}  // namespace App
