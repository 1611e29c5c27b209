// Script face of HUDImage and HUDText: the settings, the four curves (copies both ways), Add, isVisible.
#include "ui/HUDApi.h"

#include <memory>
#include <string>

#include "engine/AnimationCurve.h"
#include "lua/binding/Binding.h"
#include "ui/HUDImage.h"
#include "ui/HUDText.h"

namespace Lua::Api {
namespace {

using Engine::AnimationCurve;
using UI::FloatingStack;

// Registers HUDImage and HUDText as Lua classes that share the members of FloatingStack. The curve
// accessors are templates over a member pointer, so one getter and one setter serve all four
// curves. Reading a curve hands the script a copy: changing a key has no effect on the widget
// until the curve is assigned back.
template <AnimationCurve FloatingStack::*Curve>
int GetCurve(lua_State* L) {
    PushShared(L, std::make_shared<AnimationCurve>(Args(L).Self<FloatingStack>().*Curve));
    return 1;
}

template <AnimationCurve FloatingStack::*Curve>
int SetCurve(lua_State* L) {
    Args a(L);
    // Copied by value, so later changes to the script's curve object do not reach the widget.
    a.Self<FloatingStack>().*Curve = *a.Object<AnimationCurve>(2);
    return 0;
}

int IsVisible(lua_State* L) {
    Push(L, Args(L).Self<FloatingStack>().isVisible());
    return 1;
}

int ImageAdd(lua_State* L) {
    Args a(L);
    // Index 1 is the widget itself, so the colour is at 2 and the stay in seconds at 3.
    a.Self<HUDImage>().Add(a.Color(2), static_cast<float>(a.Number(3)));
    return 0;
}

// The label shows tostring of the value, whatever it is.
int TextAdd(lua_State* L) {
    Args a(L);
    HUDText& hud = a.Self<HUDText>();
    // The global is looked up on each call, so a tostring replaced by a script is used here too.
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // Copied before the pop, because Lua owns the characters and may free them once the value
    // leaves the stack. The explicit size keeps embedded zero bytes.
    std::string shown = text ? std::string(text, size) : "";
    lua_pop(L, 1);
    hud.Add(shown, a.Color(3), static_cast<float>(a.Number(4)));
    return 0;
}

ClassBuilder& StackMembers(ClassBuilder& b) {
    return b.Field<&FloatingStack::Width>("Width")
        .Field<&FloatingStack::Height>("Height")
        .Property("XOffsetCurve", GetCurve<&FloatingStack::XOffsetCurve>,
                  SetCurve<&FloatingStack::XOffsetCurve>)
        .Property("YOffsetCurve", GetCurve<&FloatingStack::YOffsetCurve>,
                  SetCurve<&FloatingStack::YOffsetCurve>)
        .Property("AlphaCurve", GetCurve<&FloatingStack::AlphaCurve>, SetCurve<&FloatingStack::AlphaCurve>)
        .Property("ScaleCurve", GetCurve<&FloatingStack::ScaleCurve>, SetCurve<&FloatingStack::ScaleCurve>)
        .Property("isVisible", IsVisible);
}

}  // namespace

void RegisterHUD(lua_State* L) {
    ClassBuilder image(L, "HUDImage", "Engine.Component");
    image.Type<HUDImage>();
    // The builder is a named variable because StackMembers takes it by non-const reference, which
    // a temporary cannot bind to.
    StackMembers(image)
        .Field<&FloatingStack::Offset>("Offset")
        .Property("Sprite", GetRef<&HUDImage::Sprite>, SetRef<&HUDImage::Sprite>)
        .Method("Add", ImageAdd);
    ClassBuilder text(L, "HUDText", "Engine.Component");
    text.Type<HUDText>();
    StackMembers(text)
        .Field<&HUDText::FontSize>("FontSize")
        .Field<&HUDText::Font>("Font")
        .Field<&HUDText::Alignment>("Alignment")
        .Field<&HUDText::FontStyle>("FontStyle")
        .Method("Add", TextAdd);
}

}  // namespace Lua::Api
