// Script face of the channel SDK bridges: every member of Xiao7Controller and IosSDKController.
#include "sdk/ChannelSdkApi.h"

#include "lua/binding/Binding.h"
#include "sdk/IosSDKController.h"
#include "sdk/Xiao7Controller.h"

namespace Lua::Api {
namespace {

// Five strings pick the form without a shop id, six the form with it; any other count is a script error.
int ToPayment(lua_State* L) {
    Args a(L);
    auto& self = a.Self<Xiao7Controller>();
    // The count includes the component itself at index 1, so the strings start at index 2. A call
    // with six arguments in all gives strings = 5, read from indexes 2 to 6.
    const int strings = a.Count() - 1;
    if (strings == 5) {
        self.ToPayment(a.String(2), a.String(3), a.String(4), a.String(5), a.String(6));
    } else if (strings == 6) {
        self.ToPayment(a.String(2), a.String(3), a.String(4), a.String(5), a.String(6), a.String(7));
    } else {
        // The error names the first missing position or the first surplus one. Three strings make
        // a count of 4, so argument 5 is reported; seven strings or more report argument 8, as the
        // longer form ends at 7.
        throw ArgError(strings < 5 ? a.Count() + 1 : 8,
                       "ToPayment takes five or six strings, got " + std::to_string(strings) + " arguments");
    }
    return 0;
}

}  // namespace

// The quoted names are what scripts look up, so their spelling, such as "OnXiao7LoginCancell",
// must stay even if a C++ method is renamed. A method missing in C++ stops the build, while a
// changed string shows only when a script uses it. ToPayment is registered as a plain Lua function
// because it chooses its call by argument count; the other entries bind one member each.
void RegisterChannelSdk(lua_State* L) {
    ClassBuilder(L, "Xiao7Controller", "Engine.Component")
        .Type<Xiao7Controller>()
        .Method("ToLogin", Bind<&Xiao7Controller::ToLogin>)
        .Method("ToLoginout", Bind<&Xiao7Controller::ToLoginout>)
        .Method("OnLoginSuccess", Bind<&Xiao7Controller::OnLoginSuccess>)
        .Method("LoginoutSuccess", Bind<&Xiao7Controller::LoginoutSuccess>)
        .Method("OnXiao7LoginFailed", Bind<&Xiao7Controller::OnXiao7LoginFailed>)
        .Method("OnXiao7LoginCancell", Bind<&Xiao7Controller::OnXiao7LoginCancell>)
        .Method("OnXiao7Loginout", Bind<&Xiao7Controller::OnXiao7Loginout>)
        .Method("ToExitGame", Bind<&Xiao7Controller::ToExitGame>)
        .Method("OnXiao7ExitSuccess", Bind<&Xiao7Controller::OnXiao7ExitSuccess>)
        .Method("ToPayment", ToPayment)
        .Method("RoleChange", Bind<&Xiao7Controller::RoleChange>);
    // ToLogin appears in both classes, but each entry binds the method of its own class, so the
    // two tables can change independently.
    ClassBuilder(L, "IosSDKController", "Engine.Component")
        .Type<IosSDKController>()
        .Method("ToInit", Bind<&IosSDKController::ToInit>)
        .Method("ToLogin", Bind<&IosSDKController::ToLogin>)
        .Method("ToLogout", Bind<&IosSDKController::ToLogout>)
        .Method("ToPay", Bind<&IosSDKController::ToPay>)
        .Method("ToCheckIp", Bind<&IosSDKController::ToCheckIp>)
        .Method("ToSetScreenOrientation", Bind<&IosSDKController::ToSetScreenOrientation>)
        .Method("OnInitCallback", Bind<&IosSDKController::OnInitCallback>)
        .Method("OnLoginCallback", Bind<&IosSDKController::OnLoginCallback>)
        .Method("OnReOrderCallback", Bind<&IosSDKController::OnReOrderCallback>)
        .Method("OnPayCallback", Bind<&IosSDKController::OnPayCallback>)
        .Method("OnLogoutCallback", Bind<&IosSDKController::OnLogoutCallback>)
        .Method("OnCheckIPCallback", Bind<&IosSDKController::OnCheckIPCallback>);
}

}  // namespace Lua::Api
