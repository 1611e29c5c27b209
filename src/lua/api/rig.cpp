// Script bindings of skeletal rigs: Engine.Rig.RigGraphic, its Engine.Rig.AnimationState, the track entries
// it hands out and the events it tells them by (Engine.Rig.TrackEntryEvent).
#include <memory>

#include "engine/Event.h"
#include "engine/rig/AnimationState.h"
#include "engine/rig/RigGraphic.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"

namespace Lua::Api {
namespace {

namespace Rig = Engine::Rig;
using EntryEvent = Engine::Events::ListenerList<Rig::TrackEntryPtr>;

// --- events ----------------------------------------------------------------------------------------------

// A script function is its own key, so RemoveListener(fn) takes every registration of that function.
int EventAddListener(lua_State* L) {
    // Slot 1 is the list, since scripts call this with a colon, and slot 2 is the function.
    Args a(L);
    auto& list = a.Self<EntryEvent>();
    a.Function(2);
    list.AddListener(DelegateFactory::Create<Rig::TrackEntryPtr>(LuaFunction::At(L, 2)), lua_topointer(L, 2));
    return 0;
}

// Matches by the address AddListener stored, so the script has to pass the very function value it
// registered. After AddListener(f), RemoveListener(f) finds it, but a second closure written out
// with the same text is normally another object and matches nothing.
int EventRemoveListener(lua_State* L) {
    Args a(L);
    auto& list = a.Self<EntryEvent>();
    // Called for its check alone. lua_topointer gives NULL for nil, a number or a boolean, so a
    // wrong argument would otherwise be looked up as a null key.
    a.Function(2);
    list.RemoveListenersWithKey(lua_topointer(L, 2));
    return 0;
}

int EventRemoveAllListeners(lua_State* L) {
    Args(L).Self<EntryEvent>().RemoveAllListeners();
    return 0;
}

int EventListenerCount(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Args(L).Self<EntryEvent>().listenerCount()));
    return 1;
}

// --- the animation state -----------------------------------------------------------------------------

int SetAnimation(lua_State* L) {
    // Track number, animation name and loop flag sit in slots 2 to 4, after the state itself. C++
    // leaves the order in which they are read open, so with two bad arguments either one may be
    // reported.
    Args a(L);
    PushShared(L, a.Self<Rig::AnimationState>().SetAnimation(a.Int(2), a.String(3), a.Bool(4)));
    return 1;
}

// The delay in slot 5 may be left out and then counts as 0: AddAnimation(0, "run", true) passes 0,
// and a fifth argument of 0.25 passes 0.25.
int AddAnimation(lua_State* L) {
    Args a(L);
    PushShared(L, a.Self<Rig::AnimationState>().AddAnimation(a.Int(2), a.String(3), a.Bool(4),
                                                             static_cast<float>(a.Number(5, 0))));
    return 1;
}

int ClearTrack(lua_State* L) {
    Args a(L);
    a.Self<Rig::AnimationState>().ClearTrack(a.Int(2));
    return 0;
}

int ClearTracks(lua_State* L) {
    Args(L).Self<Rig::AnimationState>().ClearTracks();
    return 0;
}

// The entry is pushed as a shared pointer, so a script that keeps it is a co-owner and holds a
// live object even after the track has moved on.
int GetCurrent(lua_State* L) {
    Args a(L);
    PushShared(L, a.Self<Rig::AnimationState>().GetCurrent(a.Int(2)));
    return 1;
}

int GetTimeScale(lua_State* L) {
    Push(L, Args(L).Self<Rig::AnimationState>().timeScale);
    return 1;
}

// Stored straight into the field with no range check. Narrowing to float shows in scripts: after
// TimeScale = 0.1 a read gives about 0.1000000015, so comparing it with 0.1 fails.
int SetTimeScale(lua_State* L) {
    Args a(L);
    a.Self<Rig::AnimationState>().timeScale = static_cast<float>(a.Number(2));
    return 0;
}

// The member pointer is a template argument, so each event gets a plain C function of its own.
// What is pushed is the event's shared list, not the event.
template <Engine::Events::Event<Rig::TrackEntryPtr> Rig::AnimationState::*M>
int GetStateEvent(lua_State* L) {
    PushShared(L, (Args(L).Self<Rig::AnimationState>().*M).list());
    return 1;
}

// --- the graphic -------------------------------------------------------------------------------------------

int GetState(lua_State* L) {
    PushShared(L, Args(L).Self<Rig::RigGraphic>().sharedAnimationState());
    return 1;
}

int GetRigData(lua_State* L) {
    Push(L, Args(L).Self<Rig::RigGraphic>().rigData());
    return 1;
}

// Takes the data's name as a string and goes through a method of the graphic instead of writing a
// member.
int SetRigData(lua_State* L) {
    Args a(L);
    a.Self<Rig::RigGraphic>().SetRigDataName(a.String(2));
    return 0;
}

}  // namespace

void RegisterRig(lua_State* L) {
    // Has neither New nor Invoke, unlike the event classes of ui.cpp: scripts can listen here but
    // can't create or fire such an event.
    ClassBuilder(L, "Engine.Rig.TrackEntryEvent")
        .Type<EntryEvent>()
        .Method("AddListener", EventAddListener)
        .Method("RemoveListener", EventRemoveListener)
        .Method("RemoveAllListeners", EventRemoveAllListeners)
        .Property("listenerCount", EventListenerCount);
    // Getters only, so entries are read-only to scripts.
    ClassBuilder(L, "Engine.Rig.TrackEntry")
        .Type<Rig::TrackEntry>()
        .Property("Animation", Bind<&Rig::TrackEntry::animationName>)
        .Property("TrackIndex", Bind<&Rig::TrackEntry::trackIndex>)
        .Property("Loop", Bind<&Rig::TrackEntry::loop>)
        .Property("Delay", Bind<&Rig::TrackEntry::delay>)
        .Property("Duration", Bind<&Rig::TrackEntry::duration>)
        .Property("TrackTime", Bind<&Rig::TrackEntry::trackTime>)
        .Property("AnimationTime", Bind<&Rig::TrackEntry::animationTime>)
        .Property("Started", Bind<&Rig::TrackEntry::started>);
    ClassBuilder(L, "Engine.Rig.AnimationState")
        .Type<Rig::AnimationState>()
        .Method("SetAnimation", SetAnimation)
        .Method("AddAnimation", AddAnimation)
        .Method("ClearTrack", ClearTrack)
        .Method("ClearTracks", ClearTracks)
        .Method("GetCurrent", GetCurrent)
        .Property("TimeScale", GetTimeScale, SetTimeScale)
        .Property("Complete", GetStateEvent<&Rig::AnimationState::Complete>)
        .Property("End", GetStateEvent<&Rig::AnimationState::End>);
    // The base is named by its path alone, which must match the string in RegisterGraphics
    // exactly.
    ClassBuilder(L, "Engine.Rig.RigGraphic", "Engine.UI.Graphic")
        .Type<Rig::RigGraphic>()
        .Property("rigData", GetRigData, SetRigData)
        .Property("AnimationState", GetState);
}

}  // namespace Lua::Api
