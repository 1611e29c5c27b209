// The current event system, its selection and its raycast over all canvases.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/World.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputModule.h"

namespace Engine::EventSystems {
namespace {
// The enabled event systems, in the order they were enabled; the first one is current and reads the input.
std::vector<Ref<EventSystem>>& Enabled() {
    static std::vector<Ref<EventSystem>> enabled;  // main thread only, like the scene
    return enabled;
}
}  // namespace

GameObject* BaseEventData::selectedObject() const {
    return _eventSystem ? _eventSystem->currentSelectedGameObject() : nullptr;
}

// Entries whose object is gone are dropped before the front is read, so a destroyed event system
// cannot keep the first place. Asking for the current one may therefore shorten the shared list.
EventSystem* EventSystem::current() {
    auto& enabled = Enabled();
    std::erase_if(enabled, [](const Ref<EventSystem>& e) { return !e; });
    return enabled.empty() ? nullptr : enabled.front().get();
}

// A disabled event system is refused, since the list is meant to hold enabled ones. The old entry
// is removed before the insert, so none stands in it twice: with A, B, C enabled, passing C gives
// C, A, B, and A is current again once C is disabled.
void EventSystem::SetCurrent(EventSystem* eventSystem) {
    if (!eventSystem || !eventSystem->isActiveAndEnabled()) return;
    auto& enabled = Enabled();
    std::erase_if(enabled, [&](const Ref<EventSystem>& e) { return !e || e.get() == eventSystem; });
    enabled.insert(enabled.begin(), Ref<EventSystem>(eventSystem));
}

void EventSystem::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "pixelDragThreshold", pixelDragThreshold);
    ctx.Read(f, "sendNavigationEvents", sendNavigationEvents);
    ctx.Read(f, "firstSelectedGameObject", firstSelectedGameObject);
}
void EventSystem::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "pixelDragThreshold", pixelDragThreshold);
    ctx.Write(f, "sendNavigationEvents", sendNavigationEvents);
    ctx.Write(f, "firstSelectedGameObject", firstSelectedGameObject);
}

// Joins at the back, so enabling a second event system does not take the input from the current
// one. One that is disabled and enabled again loses its old place.
void EventSystem::OnEnable() {
    auto& enabled = Enabled();
    std::erase_if(enabled, [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
    enabled.emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(Enabled(), [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
}

BaseInputModule* EventSystem::currentInputModule() const {
    for (BaseInputModule* module : gameObject().GetComponents<BaseInputModule>())
        if (module->isActiveAndEnabled()) return module;
    return nullptr;
}

const PointerEventData* EventSystem::pointer() const {
    BaseInputModule* module = currentInputModule();
    return module ? module->primaryPointer() : nullptr;
}

void EventSystem::EarlyUpdate() {
    if (current() != this) return;  // a second event system in the scene stays idle
    if (!_firstSelectionDone) {
        // Set whether or not a first object is configured, so the initial selection is tried once,
        // in the first update in which this one is current; disabling and enabling it later does
        // not repeat it.
        _firstSelectionDone = true;
        if (GameObject* first = firstSelectedGameObject.get()) SetSelectedGameObject(first);
    }
    // Comes after the first selection, so the module runs with that object already selected in the
    // same frame.
    if (BaseInputModule* module = currentInputModule()) module->Process(*this);
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData) {
    if (_selecting) return;  // a select or deselect handler selecting again would recurse
    if (selected == _selected.get()) return;
    BaseEventData own(this);
    BaseEventData& data = eventData ? *eventData : own;
    _selecting = true;
    // Deselect handlers run while _selected still holds the old object, select handlers when it
    // already holds the new one. Either object may be null, for which Execute calls nothing.
    ExecuteEvents::Execute<IDeselectHandler>(_selected.get(), data, &IDeselectHandler::OnDeselect);
    _selected = selected;
    ExecuteEvents::Execute<ISelectHandler>(selected, data, &ISelectHandler::OnSelect);
    _selecting = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    if (!World::HasCurrent()) return;
    std::vector<const GameObject*> canvases;
    UI::CanvasesAsDrawn(World::Current().roots(), canvases);  // the last drawn is hit first
    for (size_t rank = 0; rank < canvases.size(); ++rank)
        for (auto* raycaster : canvases[rank]->GetComponents<UI::GraphicRaycaster>())
            raycaster->Raycast(eventData, results, static_cast<int>(rank));
    // Depth restarts at 0 for each raycast of a canvas, so the rank has to be compared first:
    // depth 0 on canvas 1 comes before depth 7 on canvas 0. Hits equal in all three keep the order
    // they were added in.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.canvasRank != b.canvasRank) return a.canvasRank > b.canvasRank;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.distance < b.distance;
    });
    // Numbered only after the sort, so index 0 is the topmost hit.
    for (size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    BaseInputModule* module = currentInputModule();
    return module && module->IsPointerOverGameObject(pointerId);
}

}  // namespace Engine::EventSystems
