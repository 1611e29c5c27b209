// Script face of ComplexButton: the controls, the free lists, the six callbacks and their registrations,
// and the subscribe and unsubscribe steps as OnEnable and OnDisable.
#include "ui/ComplexButtonApi.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/ObjectList.h"
#include "ui/ComplexButton.h"
#include "ui/DelegateFields.h"
#include "ui/RedDot.h"

namespace Lua::Api {
namespace {

using CB = ComplexButton;

// Exposes the compound button to scripts, with control references and lists as properties and each
// callback both as a property and as a Reg method. Reading a callback property gives a function
// tied to the component, which looks the field up when called, or nil if the field is empty.
// Assigning the property and calling the Reg method end in the same SetField code, so they behave
// alike, nil included. The subscribe step is not guarded: a script that calls it twice gets two
// calls per click.
int Subscribe(lua_State* L) {
    Args(L).Self<CB>().OnEnable();
    return 0;
}

// Undoes any number of subscribe calls at once, since the listeners are removed by key and not one
// by one.
int Unsubscribe(lua_State* L) {
    Args(L).Self<CB>().OnDisable();
    return 0;
}

}  // namespace

void RegisterComplexButton(lua_State* L) {
    using namespace UI::Script;
    // The types after a callback's member pointer, such as bool or float, must match the field's
    // own parameters, because SetField builds a std::function<void(A...)> from them. With none
    // given, the callback takes no arguments. After button.onLockBtnClick = nil, the field is an
    // empty function and the next click on lockBtn logs an error.
    ClassBuilder(L, "ComplexButton", "Engine.Component")
        .Type<CB>()
        .Property("mainTgl", GetRef<&CB::mainTgl>, SetRef<&CB::mainTgl>)
        .Property("mainSlider", GetRef<&CB::mainSlider>, SetRef<&CB::mainSlider>)
        .Property("lockBtn", GetRef<&CB::lockBtn>, SetRef<&CB::lockBtn>)
        .Property("normalBtn", GetRef<&CB::normalBtn>, SetRef<&CB::normalBtn>)
        .Property("foreBtn", GetRef<&CB::foreBtn>, SetRef<&CB::foreBtn>)
        .Property("overlayBtn", GetRef<&CB::overlayBtn>, SetRef<&CB::overlayBtn>)
        .Property("redDot", GetRef<&CB::redDot>, SetRef<&CB::redDot>)
        .Property("labels", GetRefList<&CB::labels>, SetRefList<&CB::labels>)
        .Property("imgs", GetRefList<&CB::imgs>, SetRefList<&CB::imgs>)
        .Property("objs", GetRefList<&CB::objs>, SetRefList<&CB::objs>)
        .Property("onLockBtnClick", GetField<CB, &CB::onLockBtnClick>, SetField<CB, &CB::onLockBtnClick>)
        .Property("onNormalBtnClick", GetField<CB, &CB::onNormalBtnClick>,
                  SetField<CB, &CB::onNormalBtnClick>)
        .Property("onForeBtnClick", GetField<CB, &CB::onForeBtnClick>, SetField<CB, &CB::onForeBtnClick>)
        .Property("onOverlayBtnClick", GetField<CB, &CB::onOverlayBtnClick>,
                  SetField<CB, &CB::onOverlayBtnClick>)
        .Property("onMainTglValueChanged", GetField<CB, &CB::onMainTglValueChanged, bool>,
                  SetField<CB, &CB::onMainTglValueChanged, bool>)
        .Property("onMainSliderValueChanged", GetField<CB, &CB::onMainSliderValueChanged, float>,
                  SetField<CB, &CB::onMainSliderValueChanged, float>)
        .Method("RegOnLockBtnClick", RegisterField<CB, &CB::onLockBtnClick>)
        .Method("RegOnNormalBtnClick", RegisterField<CB, &CB::onNormalBtnClick>)
        .Method("RegOnForeBtnClick", RegisterField<CB, &CB::onForeBtnClick>)
        .Method("RegOnOverlayBtnClick", RegisterField<CB, &CB::onOverlayBtnClick>)
        .Method("RegOnMainTglValueChanged", RegisterField<CB, &CB::onMainTglValueChanged, bool>)
        .Method("RegOnMainSliderValueChanged", RegisterField<CB, &CB::onMainSliderValueChanged, float>)
        .Method("OnEnable", Subscribe)
        .Method("OnDisable", Unsubscribe)
        .Static("VoidDelegate", DelegateOf);
}

}  // namespace Lua::Api
