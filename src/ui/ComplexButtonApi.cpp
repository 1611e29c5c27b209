// Script face of ComplexButton: the controls, the free lists, the six callbacks and their registrations,
// and the subscribe and unsubscribe steps as OnEnable and OnDisable.
#include "ui/ComplexButtonApi.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "lua/binding/ListView.h"
#include "ui/ComplexButton.h"
#include "ui/DelegateFields.h"
#include "ui/RedDot.h"

namespace Lua::Api {
namespace {

using CB = ComplexButton;

template <auto Member>
int GetRef(lua_State* L) {
    PushObject(L, (Args(L).Self<CB>().*Member).get());
    return 1;
}

template <auto Member, class T>
int SetRef(lua_State* L) {
    Args a(L);
    a.Self<CB>().*Member = a.Object<T>(2, true);
    return 0;
}

template <auto Member>
int GetList(lua_State* L) {
    std::vector<Engine::Object*> items;
    for (const auto& ref : Args(L).Self<CB>().*Member) items.push_back(ref.get());
    PushList(L, std::move(items));
    return 1;
}

// A list view or a 1-based table of objects of the list's kind; anything else in it is refused before
// the list changes.
template <auto Member, class T>
int SetList(lua_State* L) {
    Args a(L);
    CB& button = a.Self<CB>();
    if (luaL_testudata(L, 2, "vantra.ListView")) {
        lua_getfield(L, 2, "ToTable");
        lua_pushvalue(L, 2);
        lua_call(L, 1, 1);
        lua_replace(L, 2);
    }
    if (!lua_istable(L, 2)) throw ArgError(2, "a list or a table expected");
    std::vector<Engine::Ref<T>> items;
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        T* item = dynamic_cast<T*>(ToEngineObject(L, -1));
        lua_pop(L, 1);
        if (!item) throw ArgError(2, "item " + std::to_string(i) + " is of the wrong kind");
        items.emplace_back(item);
    }
    button.*Member = std::move(items);
    return 0;
}

int Subscribe(lua_State* L) {
    Args(L).Self<CB>().OnEnable();
    return 0;
}

int Unsubscribe(lua_State* L) {
    Args(L).Self<CB>().OnDisable();
    return 0;
}

}  // namespace

void RegisterComplexButton(lua_State* L) {
    using namespace UI::Script;
    using Engine::UI::Button;
    ClassBuilder(L, "ComplexButton", "Engine.Component")
        .Type<CB>()
        .Property("mainTgl", GetRef<&CB::mainTgl>, SetRef<&CB::mainTgl, Engine::UI::Toggle>)
        .Property("mainSlider", GetRef<&CB::mainSlider>, SetRef<&CB::mainSlider, Engine::UI::Slider>)
        .Property("lockBtn", GetRef<&CB::lockBtn>, SetRef<&CB::lockBtn, Button>)
        .Property("normalBtn", GetRef<&CB::normalBtn>, SetRef<&CB::normalBtn, Button>)
        .Property("foreBtn", GetRef<&CB::foreBtn>, SetRef<&CB::foreBtn, Button>)
        .Property("overlayBtn", GetRef<&CB::overlayBtn>, SetRef<&CB::overlayBtn, Button>)
        .Property("redDot", GetRef<&CB::redDot>, SetRef<&CB::redDot, RedDot>)
        .Property("labels", GetList<&CB::labels>, SetList<&CB::labels, Engine::UI::Text>)
        .Property("imgs", GetList<&CB::imgs>, SetList<&CB::imgs, Engine::UI::Image>)
        .Property("objs", GetList<&CB::objs>, SetList<&CB::objs, Engine::GameObject>)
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
