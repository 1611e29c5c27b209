// The hooks the world calls on every enabled component, and which of them a component class overrides.
#pragma once

#include <cstdint>
#include <type_traits>

namespace Engine {

class Component;

// The world keeps one list per frame hook and puts a component only in the lists of the hooks its class
// overrides, so a component with none of them costs nothing per frame. PostRender, last, has no list: a
// camera calls it on its own object's components only.
enum class Hook : uint8_t {
    FixedUpdate,
    Update,
    LateUpdate,
    ApplicationFocus,
    ApplicationPause,
    ApplicationQuit,
    EarlyUpdate,
    GUI,
    PostRender
};
constexpr int kHookCount = 8;  // the hooks with a list in the world: all but PostRender
constexpr int kHookBits = 9;
using HookMask = uint16_t;
constexpr HookMask HookBit(Hook hook) {
    return static_cast<HookMask>(1u << static_cast<unsigned>(hook));
}
constexpr HookMask kAllHooks = (1u << kHookBits) - 1;

namespace Detail {
// True when T inherits the hook unchanged: naming it through T still gives Component's own member. A class
// that redeclares it (an override, a private override, an overload beside it) reads as overriding it.
template <class T>
concept InheritsFixedUpdate = requires {
    requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <class T>
concept InheritsUpdate = requires {
    requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <class T>
concept InheritsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};
template <class T>
concept InheritsFocus = requires {
    requires std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>;
};
template <class T>
concept InheritsPause = requires {
    requires std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
};
template <class T>
concept InheritsEarlyUpdate = requires {
    requires std::is_same_v<decltype(&T::EarlyUpdate), void (Component::*)()>;
};
template <class T>
concept InheritsGUI = requires {
    requires std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
};
template <class T>
concept InheritsPostRender = requires {
    requires std::is_same_v<decltype(&T::OnPostRender), void (Component::*)()>;
};
template <class T>
concept InheritsQuit = requires {
    requires std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
};
}  // namespace Detail

// The hooks class T overrides, known at compile time.
template <class T>
constexpr HookMask HooksOf() {
    HookMask mask = 0;
    if constexpr (!Detail::InheritsFixedUpdate<T>) mask |= HookBit(Hook::FixedUpdate);
    if constexpr (!Detail::InheritsUpdate<T>) mask |= HookBit(Hook::Update);
    if constexpr (!Detail::InheritsLateUpdate<T>) mask |= HookBit(Hook::LateUpdate);
    if constexpr (!Detail::InheritsFocus<T>) mask |= HookBit(Hook::ApplicationFocus);
    if constexpr (!Detail::InheritsPause<T>) mask |= HookBit(Hook::ApplicationPause);
    if constexpr (!Detail::InheritsQuit<T>) mask |= HookBit(Hook::ApplicationQuit);
    if constexpr (!Detail::InheritsEarlyUpdate<T>) mask |= HookBit(Hook::EarlyUpdate);
    if constexpr (!Detail::InheritsGUI<T>) mask |= HookBit(Hook::GUI);
    if constexpr (!Detail::InheritsPostRender<T>) mask |= HookBit(Hook::PostRender);
    return mask;
}

}  // namespace Engine
