// Script bindings of the interface controls and the event system: Engine.Events (the event type with its
// argument variants), Engine.UI (graphics, canvas group, selectables, button, toggle, toggle group, slider)
// and Engine.EventSystems (event system, input modules, pointer event data, raycast results).
#include <memory>

#include "engine/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/ListView.h"

namespace Lua::Api {
namespace {

using Engine::GameObject;
namespace UI = Engine::UI;
namespace ES = Engine::EventSystems;

// --- events ----------------------------------------------------------------------------------------------

template <class... A>
using List = Engine::Events::ListenerList<A...>;

// Made as a shared pointer because PushShared hands the script a share in the list. Lists with
// different argument types are different C++ types, so an EventInt isn't accepted where an
// EventFloat is expected.
template <class... A>
int NewEvent(lua_State* L) {
    PushShared(L, std::make_shared<List<A...>>());
    return 1;
}

// A script function is its own key, so RemoveListener(fn) takes every registration of that function.
template <class... A>
int AddListener(lua_State* L) {
    // The delegate is built for the event's argument types A, which is why each event class needs
    // its own instantiation of this function.
    Args a(L);
    auto& list = a.Self<List<A...>>();
    // The result is dropped; the call is there to refuse anything but a function before
    // lua_topointer, which returns NULL for nil, numbers and booleans, turns the value into a key.
    a.Function(2);
    list.AddListener(DelegateFactory::Create<A...>(LuaFunction::At(L, 2)), lua_topointer(L, 2));
    return 0;
}

// The key is recomputed from the argument, so a script that wants to unsubscribe must keep the
// function it passed to AddListener. An inline function(v) ... end can't be named again later.
template <class... A>
int RemoveListener(lua_State* L) {
    Args a(L);
    auto& list = a.Self<List<A...>>();
    a.Function(2);
    list.RemoveListenersWithKey(lua_topointer(L, 2));
    return 0;
}

template <class... A>
int RemoveAllListeners(lua_State* L) {
    Args(L).Self<List<A...>>().RemoveAllListeners();
    return 0;
}

// Bound as a property, so scripts read ev.listenerCount without a call.
template <class... A>
int ListenerCount(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Args(L).Self<List<A...>>().listenerCount()));
    return 1;
}

template <class... A, size_t... I>
void InvokeWith(const Args& a, List<A...>& list, std::index_sequence<I...>) {
    // The handle at argument 1 keeps the list alive while a listener drops every other reference.
    list.Invoke(Adapt::Read<A>(a, 2 + static_cast<int>(I))...);
}

// Builds the index pack from the number of argument types, not from what the script passed, so
// surplus script arguments are ignored.
template <class... A>
int Invoke(lua_State* L) {
    Args a(L);
    InvokeWith<A...>(a, a.Self<List<A...>>(), std::index_sequence_for<A...>());
    return 0;
}

// The path and the type pack belong together: every function registered here casts Self to
// List<A...>, so a class registered with another pack would refuse lists of the type its users
// expect.
template <class... A>
void RegisterEvent(lua_State* L, const char* path) {
    ClassBuilder(L, path)
        .Type<List<A...>>()
        .New(NewEvent<A...>)
        .Method("AddListener", AddListener<A...>)
        .Method("RemoveListener", RemoveListener<A...>)
        .Method("RemoveAllListeners", RemoveAllListeners<A...>)
        .Method("Invoke", Invoke<A...>)
        .Property("listenerCount", ListenerCount<A...>);
}

// The pointer event is listed with a reference type, so Invoke passes the caller's event data on
// to the listeners rather than a copy. The other argument types are plain values.
void RegisterEvents(lua_State* L) {
    RegisterEvent<>(L, "Engine.Events.Event");
    RegisterEvent<bool>(L, "Engine.Events.EventBool");
    RegisterEvent<float>(L, "Engine.Events.EventFloat");
    RegisterEvent<int>(L, "Engine.Events.EventInt");
    RegisterEvent<std::string>(L, "Engine.Events.EventString");
    RegisterEvent<Engine::Vector2>(L, "Engine.Events.EventVector2");
    RegisterEvent<ES::PointerEventData&>(L, "Engine.Events.EventPointerEventData");
}

// --- controls --------------------------------------------------------------------------------------------

int SetToggleGroup(lua_State* L) {
    // Assigning nil to Toggle.group is allowed and reaches SetGroup as a null pointer.
    Args a(L);
    a.Self<UI::Toggle>().SetGroup(a.Object<UI::ToggleGroup>(2, true));
    return 0;
}

int NotifyToggleOn(lua_State* L) {
    Args a(L);
    // The toggle is dereferenced at once, so it is read without the flag that lets nil through.
    // The second script argument may be left out and then counts as true.
    a.Self<UI::ToggleGroup>().NotifyToggleOn(*a.Object<UI::Toggle>(2), a.Bool(3, true));
    return 0;
}

int SetAllTogglesOff(lua_State* L) {
    Args a(L);
    // Called without an argument, this passes true.
    a.Self<UI::ToggleGroup>().SetAllTogglesOff(a.Bool(2, true));
    return 0;
}

int ActiveToggles(lua_State* L) {
    PushArray(L, Args(L).Self<UI::ToggleGroup>().ActiveToggles());
    return 1;
}

// Image.sprite: the picture shown, a sprite or texture object code gave it, else the asset name a scene gave.
int GetImageSprite(lua_State* L) {
    // Scripts get one of three kinds of value back, an object, a string or nil, and have to check
    // which before using it.
    const UI::Image& image = Args(L).Self<UI::Image>();
    if (Engine::Asset* picture = image.picture.get()) {
        PushObject(L, picture);
    } else if (!image.sprite.empty()) {
        // Pushed with its length, so the name doesn't depend on a terminating zero.
        lua_pushlstring(L, image.sprite.data(), image.sprite.size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Takes a sprite or texture, an asset name, or nil (no picture: a rectangle of the colour).
int SetImageSprite(lua_State* L) {
    Args a(L);
    UI::Image& image = a.Self<UI::Image>();
    // lua_type is used because lua_isstring also accepts numbers. A number therefore goes to the
    // other branch, where it is read as an asset and not taken for a name.
    if (lua_type(L, 2) == LUA_TSTRING) {
        // Only one of the two members may be set at a time. The getter looks at picture first, so
        // if an old object stayed here, setting sprite = "icon" would store the name but reading
        // it would still return the object.
        image.picture = nullptr;
        image.sprite = a.String(2);
    } else {
        // The argument is read before either member changes, so an error raised for a wrong type
        // leaves the image as it was.
        image.picture = a.Object<Engine::Asset>(2, true);
        image.sprite.clear();
    }
    return 0;
}

// A base is registered before the classes that name it: Graphic before Image and Text,
// BaseMeshEffect before Shadow, Shadow before Outline. Field entries name a data member directly,
// while a Property with one function, such as preferredWidth, is read-only.
void RegisterGraphics(lua_State* L) {
    ClassBuilder(L, "Engine.UI.Graphic", "Engine.Component")
        .Type<UI::Graphic>()
        .Field<&UI::Graphic::color>("color")
        .Field<&UI::Graphic::raycastTarget>("raycastTarget");
    ClassBuilder(L, "Engine.UI.Image", "Engine.UI.Graphic")
        .Type<UI::Image>()
        .Property("sprite", GetImageSprite, SetImageSprite)
        .Field<&UI::Image::fillAmount>("fillAmount");
    ClassBuilder(L, "Engine.UI.Text", "Engine.UI.Graphic")
        .Type<UI::Text>()
        .Field<&UI::Text::text>("text")
        .Field<&UI::Text::fontSize>("fontSize")
        .Field<&UI::Text::alignment>("alignment")
        .Field<&UI::Text::fontStyle>("fontStyle")
        .Property("preferredWidth", Bind<&UI::Text::preferredWidth>)
        .Property("preferredHeight", Bind<&UI::Text::preferredHeight>);
    // The path lies under Engine, not Engine.UI, although the C++ enum belongs to the UI
    // namespace. The values are taken from the enumerators, so renumbering them in C++ carries
    // over to scripts.
    RegisterEnum(L, "Engine.FontStyle",
                 {{"Normal", int(UI::FontStyle::Normal)},
                  {"Bold", int(UI::FontStyle::Bold)},
                  {"Italic", int(UI::FontStyle::Italic)},
                  {"BoldAndItalic", int(UI::FontStyle::BoldAndItalic)}});
    ClassBuilder(L, "Engine.UI.BaseMeshEffect", "Engine.Component").Type<UI::BaseMeshEffect>();
    ClassBuilder(L, "Engine.UI.Shadow", "Engine.UI.BaseMeshEffect")
        .Type<UI::Shadow>()
        .Field<&UI::Shadow::effectColor>("effectColor")
        .Field<&UI::Shadow::effectDistance>("effectDistance")
        .Field<&UI::Shadow::useGraphicAlpha>("useGraphicAlpha");
    ClassBuilder(L, "Engine.UI.Outline", "Engine.UI.Shadow").Type<UI::Outline>();
    ClassBuilder(L, "Engine.UI.RectMask2D", "Engine.Component")
        .Type<UI::RectMask2D>()
        .Field<&UI::RectMask2D::softness>("softness");
    ClassBuilder(L, "Engine.UI.CanvasGroup", "Engine.Component")
        .Type<UI::CanvasGroup>()
        .Field<&UI::CanvasGroup::alpha>("alpha")
        .Field<&UI::CanvasGroup::interactable>("interactable")
        .Field<&UI::CanvasGroup::blocksRaycasts>("blocksRaycasts")
        .Field<&UI::CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

void RegisterControls(lua_State* L) {
    using UI::Selectable;
    // Button, Toggle, Slider and Dropdown all name this class as their base, so what is added here
    // is meant for all four.
    ClassBuilder(L, "Engine.UI.Selectable", "Engine.Component")
        .Type<Selectable>()
        .Field<&Selectable::interactable>("interactable")
        .Field<&Selectable::transition>("transition")
        .Property("targetGraphic", GetRef<&Selectable::targetGraphic>, SetRef<&Selectable::targetGraphic>)
        .Method("IsInteractable", Bind<&Selectable::IsInteractable>)
        .Method("Select", Bind<&Selectable::Select>);
    RegisterEnum(L, "Engine.UI.Selectable.Transition",
                 {{"None", int(Selectable::Transition::None)},
                  {"ColorTint", int(Selectable::Transition::ColorTint)},
                  {"SpriteSwap", int(Selectable::Transition::SpriteSwap)},
                  {"Animation", int(Selectable::Transition::Animation)}});

    // onClick has no setter: scripts add listeners to the button's event but can't put another
    // event in its place.
    ClassBuilder(L, "Engine.UI.Button", "Engine.UI.Selectable")
        .Type<UI::Button>()
        .Property("onClick", GetEvent<&UI::Button::onClick>);

    // Assigning isOn calls SetIsOn instead of writing a member, so the toggle's own code runs on
    // each change. SetIsOnWithoutNotify is a method because a property has room for only one
    // setter.
    ClassBuilder(L, "Engine.UI.Toggle", "Engine.UI.Selectable")
        .Type<UI::Toggle>()
        .Property("isOn", Bind<&UI::Toggle::isOn>, Bind<&UI::Toggle::SetIsOn>)
        .Method("SetIsOnWithoutNotify", Bind<&UI::Toggle::SetIsOnWithoutNotify>)
        .Property("group", Bind<&UI::Toggle::group>, SetToggleGroup)
        .Property("graphic", GetRef<&UI::Toggle::graphic>, SetRef<&UI::Toggle::graphic>)
        .Property("onValueChanged", GetEvent<&UI::Toggle::onValueChanged>);

    ClassBuilder(L, "Engine.UI.ToggleGroup", "Engine.Component")
        .Type<UI::ToggleGroup>()
        .Field<&UI::ToggleGroup::allowSwitchOff>("allowSwitchOff")
        .Method("AnyTogglesOn", Bind<&UI::ToggleGroup::AnyTogglesOn>)
        .Method("ActiveToggles", ActiveToggles)
        .Method("NotifyToggleOn", NotifyToggleOn)
        .Method("SetAllTogglesOff", SetAllTogglesOff)
        .Method("EnsureValidState", Bind<&UI::ToggleGroup::EnsureValidState>);

    using UI::Slider;
    // value and normalizedValue are set through the slider's methods, while minValue, maxValue and
    // wholeNumbers are bound as fields. A script that sets up a slider should write those first,
    // so that SetValue runs with the new limits in place.
    ClassBuilder(L, "Engine.UI.Slider", "Engine.UI.Selectable")
        .Type<Slider>()
        .Property("value", Bind<&Slider::value>, Bind<&Slider::SetValue>)
        .Property("normalizedValue", Bind<&Slider::normalizedValue>, Bind<&Slider::SetNormalizedValue>)
        .Method("SetValueWithoutNotify", Bind<&Slider::SetValueWithoutNotify>)
        .Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::direction>("direction")
        .Property("fillRect", GetRef<&Slider::fillRect>, SetRef<&Slider::fillRect>)
        .Property("handleRect", GetRef<&Slider::handleRect>, SetRef<&Slider::handleRect>)
        .Property("onValueChanged", GetEvent<&Slider::onValueChanged>);
    RegisterEnum(L, "Engine.UI.Slider.Direction",
                 {{"LeftToRight", int(Slider::Direction::LeftToRight)},
                  {"RightToLeft", int(Slider::Direction::RightToLeft)},
                  {"BottomToTop", int(Slider::Direction::BottomToTop)},
                  {"TopToBottom", int(Slider::Direction::TopToBottom)}});
}

// --- dropdown --------------------------------------------------------------------------------------------

using Option = UI::Dropdown::OptionData;

// An option's picture: an asset code gave, else the asset name, else nil (as Image.sprite).
int GetOptionImage(lua_State* L) {
    const Option& o = Args(L).Self<Option>();
    // An object wins over a name when an option holds both.
    if (Engine::Asset* picture = o.picture.get())
        PushObject(L, picture);
    else if (!o.image.empty())
        Push(L, o.image);
    else
        lua_pushnil(L);
    return 1;
}

// Shared by the property setter and New. Both pass index 2, for different reasons: in the setter
// slot 1 is the option itself, in New it is the text. A missing argument isn't a string, so it
// takes the second branch and leaves the option with no picture.
void SetOptionImageFrom(const Args& a, int i, Option& o) {
    if (a.Type(i) == LUA_TSTRING) {
        // Drops the object, which would otherwise hide the new name from GetOptionImage.
        o.picture = nullptr;
        o.image = a.String(i);
    } else {
        o.picture = a.Object<Engine::Asset>(i, true);
        o.image.clear();
    }
}

int SetOptionImage(lua_State* L) {
    Args a(L);
    SetOptionImageFrom(a, 2, a.Self<Option>());
    return 0;
}

// OptionData.New([text [, image]]).
int NewOption(lua_State* L) {
    // New is called with a dot, so slot 1 is the text. OptionData.New("Easy") gives that text and
    // neither picture nor image name; with no arguments the text is empty too.
    Args a(L);
    auto o = std::make_unique<Option>();
    o->text = a.String(1, "");
    SetOptionImageFrom(a, 2, *o);
    PushOwned(L, std::move(o));
    return 1;
}

// The options of a list view or 1-based table at `index`: option data (copied), texts, or pictures.
std::vector<Option> ReadOptions(lua_State* L, int index) {
    // The first callback finds the current item on top of the stack, at -1, and returns nullopt
    // for one it can't use; the second words the error for it. A table such as {"Easy", option,
    // sprite} may mix all three kinds.
    return ReadListArg<Option>(
        L, index, "a list or a table of options expected",
        [](lua_State* S) -> std::optional<Option> {
            Option o;
            // Tried in turn, each test giving null or false for a foreign type so that the next
            // one runs. Numbers aren't accepted as text: 5 has its own Lua type, fits none of the
            // three and ends in nullopt.
            if (lua_type(S, -1) == LUA_TSTRING)
                o.text = lua_tostring(S, -1);
            else if (auto* data = static_cast<Option*>(ToPlain(S, -1, typeid(Option))))
                o = *data;
            else if (auto* picture = dynamic_cast<Engine::Asset*>(ToEngineObject(S, -1)))
                o.picture = picture;
            else
                return std::nullopt;
            return o;
        },
        [](int i) { return "option " + std::to_string(i) + " is not an option, a text or a picture"; });
}

// The options as a list view of copies: changing one changes nothing until the list is set again.
class OptionsSource : public ListSource {
public:
    // Taken by value and moved, so the view holds a snapshot: adding or clearing options on the
    // dropdown later doesn't change a view a script already has.
    explicit OptionsSource(std::vector<Option> options) : _options(std::move(options)) {}
    size_t Count() const override { return _options.size(); }
    // Copies once more on each call, so two reads of the same item give separate objects and a
    // change to one never reaches _options. To keep an edit, a script puts the changed option in a
    // table of its own and assigns that. The index is zero-based and unchecked here, so the caller
    // must keep it below Count().
    void PushItem(lua_State* L, size_t index) const override {
        PushOwned(L, std::make_unique<Option>(_options[index]));
    }

private:
    std::vector<Option> _options;
};

// Each read of the property copies the whole list. A loop over 100 options that reads
// dropdown.options[i] every time copies 100 x 100 = 10,000 options for the views alone; keeping
// the view in a local copies the list once.
int GetOptions(lua_State* L) {
    PushView(L, std::make_shared<OptionsSource>(Args(L).Self<UI::Dropdown>().options), false);
    return 1;
}

int SetOptions(lua_State* L) {
    Args a(L);
    UI::Dropdown& dropdown = a.Self<UI::Dropdown>();
    // The list is read in full before the assignment, so an error raised for a bad item leaves the
    // old options in place.
    dropdown.options = ReadOptions(L, 2);
    // Writing the member runs no code of the dropdown, so the refresh has to be asked for. The
    // selected value isn't touched by this function, even when the new list is shorter.
    dropdown.RefreshShownValue();
    return 0;
}

int AddOptions(lua_State* L) {
    Args a(L);
    UI::Dropdown& dropdown = a.Self<UI::Dropdown>();
    // Goes through the dropdown's own method, so unlike SetOptions nothing is refreshed from here.
    dropdown.AddOptions(ReadOptions(L, 2));
    return 0;
}

void RegisterDropdown(lua_State* L) {
    using UI::Dropdown;
    // The member is called templateRect because template is a reserved word in C++; scripts still
    // see "template". Unlike the other controls, onValueChanged also has a setter here.
    ClassBuilder(L, "Engine.UI.Dropdown", "Engine.UI.Selectable")
        .Type<Dropdown>()
        .Property("template", GetRef<&Dropdown::templateRect>, SetRef<&Dropdown::templateRect>)
        .Property("captionText", GetRef<&Dropdown::captionText>, SetRef<&Dropdown::captionText>)
        .Property("captionImage", GetRef<&Dropdown::captionImage>, SetRef<&Dropdown::captionImage>)
        .Property("itemText", GetRef<&Dropdown::itemText>, SetRef<&Dropdown::itemText>)
        .Property("itemImage", GetRef<&Dropdown::itemImage>, SetRef<&Dropdown::itemImage>)
        .Property("options", GetOptions, SetOptions)
        .Property("value", Bind<&Dropdown::value>, Bind<&Dropdown::SetValue>)
        .Property("onValueChanged", GetEvent<&Dropdown::onValueChanged>, SetEvent<&Dropdown::onValueChanged>)
        .Property("IsExpanded", Bind<&Dropdown::IsExpanded>)
        .Method("SetValueWithoutNotify", Bind<&Dropdown::SetValueWithoutNotify>)
        .Method("RefreshShownValue", Bind<&Dropdown::RefreshShownValue>)
        .Method("AddOptions", AddOptions)
        .Method("ClearOptions", Bind<&Dropdown::ClearOptions>)
        .Method("Show", Bind<&Dropdown::Show>)
        .Method("Hide", Bind<&Dropdown::Hide>);
    // Has New, so scripts can build options themselves. The text is a plain field, but image needs
    // its pair of functions to keep object and name exclusive.
    ClassBuilder(L, "Engine.UI.Dropdown.OptionData")
        .Type<Option>()
        .New(NewOption)
        .Field<&Option::text>("text")
        .Property("image", GetOptionImage, SetOptionImage);
}

// --- event system ----------------------------------------------------------------------------------------

int CurrentEventSystem(lua_State* L) {
    PushObject(L, ES::EventSystem::current());
    return 1;
}

int SetCurrentEventSystem(lua_State* L) {
    // For a static property the assigned value is in slot 1, not 2, as there is no object before
    // it. nil is allowed and passes a null pointer.
    ES::EventSystem::SetCurrent(Args(L).Object<ES::EventSystem>(1, true));
    return 0;
}

int SetSelectedGameObject(lua_State* L) {
    Args a(L);
    // nil is accepted and passes a null pointer, meaning no object is selected.
    a.Self<ES::EventSystem>().SetSelectedGameObject(a.Object<GameObject>(2, true));
    return 0;
}

int IsPointerOverGameObject(lua_State* L) {
    Args a(L);
    // Without an id, -1 is passed on, the same default as in GetPointerData.
    lua_pushboolean(L, a.Self<ES::EventSystem>().IsPointerOverGameObject(a.Int(2, -1)));
    return 1;
}

// Raycast results reach scripts as copies.
template <ES::RaycastResult ES::PointerEventData::*M>
int GetRaycast(lua_State* L) {
    // The copy belongs to the script, so it stays as it was when the pointer data moves on. It
    // also means that data.pointerCurrentRaycast.distance = 5 changes a temporary and leaves the
    // event data alone.
    PushOwned(L, std::make_unique<ES::RaycastResult>(Args(L).Self<ES::PointerEventData>(1).*M));
    return 1;
}

int Used(lua_State* L) {
    lua_pushboolean(L, Args(L).Self<ES::PointerEventData>().used());
    return 1;
}

// The used property has no setter, so this method is how a script marks the data as used.
int Use(lua_State* L) {
    Args(L).Self<ES::PointerEventData>().Use();
    return 0;
}

int PointerDataOf(lua_State* L) {
    Args a(L);
    std::shared_ptr<ES::PointerEventData> data =
        a.Self<ES::StandaloneInputModule>().GetPointerData(a.Int(2, -1));
    // The module may have no data for the id, and scripts then get nil, so they must test the
    // result before reading from it.
    if (data)
        PushShared(L, data);
    else
        lua_pushnil(L);
    return 1;
}

void RegisterEventSystem(lua_State* L) {
    ClassBuilder(L, "Engine.EventSystems.EventSystem", "Engine.Component")
        .Type<ES::EventSystem>()
        .StaticProperty("current", CurrentEventSystem, SetCurrentEventSystem)
        .Field<&ES::EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Field<&ES::EventSystem::sendNavigationEvents>("sendNavigationEvents")
        .Property("currentSelectedGameObject", Bind<&ES::EventSystem::currentSelectedGameObject>)
        .Method("SetSelectedGameObject", SetSelectedGameObject)
        .Method("IsPointerOverGameObject", IsPointerOverGameObject);
    // Registered without members of its own, as the base that StandaloneInputModule names.
    ClassBuilder(L, "Engine.EventSystems.BaseInputModule", "Engine.Component").Type<ES::BaseInputModule>();
    ClassBuilder(L, "Engine.EventSystems.StandaloneInputModule", "Engine.EventSystems.BaseInputModule")
        .Type<ES::StandaloneInputModule>()
        .Method("GetPointerData", PointerDataOf);
    ClassBuilder(L, "Engine.UI.GraphicRaycaster", "Engine.Component").Type<UI::GraphicRaycaster>();

    // The two object references are read-only. The fields can be written, but results taken from
    // pointer data are copies, so such writes stay with the script.
    ClassBuilder(L, "Engine.EventSystems.RaycastResult")
        .Type<ES::RaycastResult>()
        .Property("gameObject", GetRef<&ES::RaycastResult::gameObject>)
        .Property("module", GetRef<&ES::RaycastResult::module>)
        .Field<&ES::RaycastResult::distance>("distance")
        .Field<&ES::RaycastResult::depth>("depth")
        .Field<&ES::RaycastResult::sortingOrder>("sortingOrder")
        .Field<&ES::RaycastResult::index>("index")
        .Field<&ES::RaycastResult::screenPosition>("screenPosition")
        .Field<&ES::RaycastResult::worldPosition>("worldPosition")
        .Property("isValid", Bind<&ES::RaycastResult::isValid>);

    using P = ES::PointerEventData;
    // Plain values such as position or eligibleForClick can be written by scripts, while the
    // object references and the two raycasts have getters only.
    ClassBuilder(L, "Engine.EventSystems.PointerEventData")
        .Type<P>()
        .Field<&P::pointerId>("pointerId")
        .Field<&P::position>("position")
        .Field<&P::delta>("delta")
        .Field<&P::pressPosition>("pressPosition")
        .Field<&P::scrollDelta>("scrollDelta")
        .Field<&P::button>("button")
        .Field<&P::clickCount>("clickCount")
        .Field<&P::clickTime>("clickTime")
        .Field<&P::dragging>("dragging")
        .Field<&P::eligibleForClick>("eligibleForClick")
        .Field<&P::useDragThreshold>("useDragThreshold")
        .Property("pointerEnter", GetRef<&P::pointerEnter>)
        .Property("pointerPress", GetRef<&P::pointerPress>)
        .Property("lastPress", GetRef<&P::lastPress>)
        .Property("rawPointerPress", GetRef<&P::rawPointerPress>)
        .Property("pointerDrag", GetRef<&P::pointerDrag>)
        .Property("pointerCurrentRaycast", GetRaycast<&P::pointerCurrentRaycast>)
        .Property("pointerPressRaycast", GetRaycast<&P::pointerPressRaycast>)
        .Property("used", Used)
        .Method("Use", Use)
        .Method("IsPointerMoving", Bind<&P::IsPointerMoving>)
        .Method("IsScrolling", Bind<&P::IsScrolling>);
    RegisterEnum(L, "Engine.EventSystems.PointerEventData.InputButton",
                 {{"Left", int(P::InputButton::Left)},
                  {"Right", int(P::InputButton::Right)},
                  {"Middle", int(P::InputButton::Middle)}});
}

}  // namespace

// Stands outside the unnamed namespace so that other sources can call it. It takes a reference, so
// the caller must have event data to pass.
void PushPointerEventData(lua_State* L, ES::PointerEventData& data) {
    Push(L, data);
}

// Dropdown names Selectable as its base, and RegisterControls registers that one, so it runs
// before RegisterDropdown. Keep this order when adding calls.
void RegisterUI(lua_State* L) {
    RegisterEvents(L);
    RegisterGraphics(L);
    RegisterControls(L);
    RegisterDropdown(L);
    RegisterEventSystem(L);
}

}  // namespace Lua::Api
