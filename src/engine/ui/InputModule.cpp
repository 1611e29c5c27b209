// The standalone input module: presses, releases, clicks, enter and exit, drags, scrolls, submit and cancel.
#include "engine/ui/InputModule.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/SceneLoadContext.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace Engine::EventSystems {

namespace {
// Turns polled mouse and key state into events that are sent to scene objects through
// ExecuteEvents. Process drives each frame: one raycast, then for every button the press or
// release and the drag, with hover and scroll handled on the left button alone, and the submit and
// cancel keys last. What must outlast a frame (pressed object, drag handler, click count, hovered
// objects) lives in one PointerEventData per button. Press fills it, ProcessDrag may withdraw the
// press from it, and Release or ReleaseAll clears it.
constexpr float kMultiClickSeconds = 0.3f;

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Climbs from a and returns the first object that is also b or an ancestor of b, so the result is
// the nearest shared one and may be a or b itself. Null when either is null or they share no
// ancestor.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* t = a; t; t = t->parent())
        if (IsAncestorOrSelf(t, b)) return t;
    return nullptr;
}

// Compares squared lengths, which spares a square root. With a threshold of 10, a move of (6, 8)
// gives 36 + 64 = 100 >= 100 and starts the drag; (6, 7) gives 85 and does not.
bool ShouldStartDrag(Vector2 pressPosition, Vector2 position, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    Vector2 d = position - pressPosition;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}
}  // namespace

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
    // Nothing entered now, or nothing before: every hovered object is left.
    if (!newEnterTarget || !data.pointerEnter) {
        // Children leave before their parents: up from the object entered last, then any left over.
        std::vector<Ref<GameObject>> hovered = std::move(data.hovered);
        // A moved-from vector has unspecified contents, so it is emptied explicitly. Exit handlers
        // then see a hovered list that no longer holds the objects being left.
        data.hovered.clear();
        std::vector<Ref<GameObject>> order;
        for (GameObject* t = data.pointerEnter.get(); t; t = t->parent())
            if (std::find(hovered.begin(), hovered.end(), Ref<GameObject>(t)) != hovered.end())
                order.emplace_back(t);
        // Catches hovered objects the walk up the parents did not reach, for instance after one
        // was moved to another parent.
        for (const Ref<GameObject>& h : hovered)
            if (h && std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
        for (const Ref<GameObject>& h : order)
            ExecuteEvents::Execute<IPointerExitHandler>(h.get(), data, &IPointerExitHandler::OnPointerExit);
        // With a new target and no old one the code goes on: the common root is then null, so
        // enter events run from the target up to the topmost parent.
        if (!newEnterTarget) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    // A pointer resting on the same object sends nothing, though this runs every frame.
    if (data.pointerEnter.get() == newEnterTarget) return;
    // Moving from a parent onto its child makes the parent the common root: it gets no exit and
    // only the child is entered. Moving back, only the child is left.
    GameObject* commonRoot = CommonRoot(data.pointerEnter.get(), newEnterTarget);
    // Left: from the old object up to the common parent. A handler may destroy objects: read refs again.
    for (GameObject* t = data.pointerEnter.get(); t && t != commonRoot;) {
        // The parent is taken before the handler runs, since the handler may move or destroy t and
        // with it the way up.
        Ref<GameObject> parent = t->parent();
        ExecuteEvents::Execute<IPointerExitHandler>(t, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered, [t](const Ref<GameObject>& h) { return !h || h.get() == t; });
        t = parent.get();
    }
    // Changed between the two walks: exit handlers still read the old object in the data, enter
    // handlers read the new one.
    data.pointerEnter = newEnterTarget;
    Ref<GameObject> target = newEnterTarget;
    for (GameObject* t = target.get(); t && t != commonRoot;) {
        Ref<GameObject> parent = t->parent();
        ExecuteEvents::Execute<IPointerEnterHandler>(t, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.emplace_back(t);
        t = parent.get();
    }
}

void StandaloneInputModule::Deserialize(const nlohmann::json&, SceneLoadContext&) {}

void StandaloneInputModule::OnDisable() {
    ReleaseAll();
}

std::shared_ptr<PointerEventData> StandaloneInputModule::GetPointerData(int pointerId) const {
    // Ids -1, -2 and -3 map to slots 0, 1 and 2: for -2, 2 - 1 = 1. Any other id would index
    // outside the array.
    if (pointerId > -1 || pointerId < -3) return nullptr;
    return _pointers[static_cast<size_t>(-pointerId - 1)];
}

// Answers from pointerEnter, which Process keeps up to date on the left button's data (id -1).
bool StandaloneInputModule::IsPointerOverGameObject(int pointerId) const {
    std::shared_ptr<PointerEventData> data = GetPointerData(pointerId);
    return data && data->pointerEnter;
}

void StandaloneInputModule::Process(EventSystem& es) {
    const Vector2 position = Input::mousePosition();
    // The first frame has no earlier position, so it reports no movement instead of a jump from
    // the default position.
    const Vector2 delta = _hasLastPosition ? position - _lastPosition : Vector2{};
    _lastPosition = position;
    _hasLastPosition = true;

    // One raycast serves all three buttons: they share the pointer's place.
    PointerEventData probe(&es);
    probe.position = position;
    std::vector<RaycastResult> hits;
    es.RaycastAll(probe, hits);
    // The first hit is taken as the object under the pointer; with no hits an empty result takes
    // its place.
    RaycastResult top = hits.empty() ? RaycastResult{} : hits.front();
    top.screenPosition = position;

    for (size_t b = 0; b < _pointers.size(); ++b) {
        // Made once and then kept, because presses, drags and click counts span frames. The ids
        // run -1, -2, -3, the reverse of the mapping in GetPointerData.
        if (!_pointers[b]) {
            _pointers[b] = std::make_shared<PointerEventData>(&es);
            _pointers[b]->pointerId = -static_cast<int>(b) - 1;
            _pointers[b]->button = static_cast<PointerEventData::InputButton>(b);
        }
        PointerEventData& data = *_pointers[b];
        data.Reset();
        data.position = position;
        data.delta = delta;
        // The wheel is given to one pointer only, so one turn of it is not sent three times.
        data.scrollDelta = b == 0 ? Input::mouseScrollDelta() : Vector2{};
        data.pointerCurrentRaycast = top;
        const int button = static_cast<int>(b);
        const bool down = Input::GetMouseButtonDown(button);
        const bool up = Input::GetMouseButtonUp(button);
        // Both edges in one frame: held now means it was released and pressed again, otherwise a tap.
        if (down && up && Input::GetMouseButton(button)) {
            // ProcessPress always handles the press first, so this case needs two calls: the
            // earlier press must be released before Press overwrites its pointerPress and
            // pointerDrag.
            ProcessPress(es, data, false, true);
            ProcessPress(es, data, true, false);
        } else {
            ProcessPress(es, data, down, up);
        }
        // Enter and exit follow the pointer's place, which the left button's data tracks.
        if (b == 0) HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
        // Runs after the press and release: a release has already cleared pointerDrag, so movement
        // in that frame sends no OnDrag.
        ProcessDrag(es, data);
        if (b == 0) ProcessScroll(data);
    }
    // Comes after the pointers, so the keys go to the selection that this frame's presses left
    // behind.
    SendSubmitAndCancel(es);
}

void StandaloneInputModule::ProcessPress(EventSystem& es, PointerEventData& data, bool pressed,
                                         bool released) {
    if (pressed) Press(es, data);
    if (released) Release(data);
}

void StandaloneInputModule::Press(EventSystem& es, PointerEventData& data) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.get();
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // A press elsewhere than the selected object's select handler ends the selection.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != es.currentSelectedGameObject())
        es.SetSelectedGameObject(nullptr, &data);
    // Held by reference because the down handlers may destroy the object; it is read again after
    // they ran.
    Ref<GameObject> overRef = over;
    GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
    // An object that takes clicks but not presses still counts as pressed, so its click can follow.
    over = overRef.get();
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    const float now = static_cast<float>(Time::unscaledTime());
    // Time is measured from the previous press, not the first. Presses on one object at 1.0, 1.2
    // and 1.4 s count 1, 2, 3; another at 1.9 s starts again at 1.
    if (pressed && pressed == data.lastPress.get() && now - data.clickTime < kMultiClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    // Keeps the object actually hit, while pointerPress may be a parent that handled the press.
    data.rawPointerPress = over;
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    // Sent before any movement, so the handler can clear useDragThreshold, which was set to true
    // above for each new press.
    if (GameObject* drag = data.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void StandaloneInputModule::Release(PointerEventData& data) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data, &IPointerUpHandler::OnPointerUp);
    GameObject* over = data.pointerCurrentRaycast.gameObject.get();
    // The click handler is looked up from the object now under the pointer, so press and release
    // may hit different parts of one control and still click.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // The up handler may have destroyed or hidden the pressed object: read it again.
    GameObject* pressed = data.pointerPress.get();
    // A drag by the pressed object itself that ends over it still clicks, and then no drop is
    // sent.
    if (pressed && pressed == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
    else if (data.pointerDrag && data.dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(data.pointerCurrentRaycast.gameObject.get(), data,
                                                      &IDropHandler::OnDrop);
    data.eligibleForClick = false;
    // Saved before the press is cleared, for Press to compare. If a drag withdrew the press this
    // stores null, and the next press counts from 1.
    data.lastPress = data.pointerPress;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // End of drag follows the drop, and pointerDrag is cleared only afterwards, so both handlers
    // can still see what was dragged.
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    data.pointerDrag = nullptr;
}

void StandaloneInputModule::ProcessDrag(EventSystem& es, PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    // The threshold matters only until the drag begins; coming back near the press position does
    // not end it.
    if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position,
                                          static_cast<float>(es.pixelDragThreshold), data.useDragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.get(), data,
                                                  &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    if (!data.dragging) return;
    // The press goes to another object than the drag: it is released without a click.
    if (data.pointerPress && data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data,
                                                  &IPointerUpHandler::OnPointerUp);
        // Release then skips the click and can send the drop instead.
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), data, &IDragHandler::OnDrag);
}

void StandaloneInputModule::ProcessScroll(PointerEventData& data) {
    if (!data.IsScrolling()) return;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get(), data,
                                                    &IScrollHandler::OnScroll);
}

void StandaloneInputModule::SendSubmitAndCancel(EventSystem& es) {
    GameObject* selected = es.currentSelectedGameObject();
    if (!selected || !es.sendNavigationEvents) return;
    BaseEventData data(&es);
    if (Input::GetKeyDown(KeyCode::Return))
        ExecuteEvents::Execute<ISubmitHandler>(selected, data, &ISubmitHandler::OnSubmit);
    // Read again before each event, because the previous handler may have changed the selection.
    selected = es.currentSelectedGameObject();
    if (Input::GetKeyDown(KeyCode::Escape))
        ExecuteEvents::Execute<ICancelHandler>(selected, data, &ICancelHandler::OnCancel);
    selected = es.currentSelectedGameObject();
    // Sent every frame that starts with a selection, whether or not a key went down.
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
}

void StandaloneInputModule::ReleaseAll() {
    // A module turned off mid-press lets go: up and end-drag, no click, and the pointer leaves.
    for (auto& pointer : _pointers) {
        // A slot stays empty until Process has run once.
        if (!pointer) continue;
        PointerEventData& data = *pointer;
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data,
                                                  &IPointerUpHandler::OnPointerUp);
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), data,
                                                    &IEndDragHandler::OnEndDrag);
        data.eligibleForClick = false;
        data.dragging = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        data.pointerDrag = nullptr;
        // A null target sends exit to all that is still hovered and clears pointerEnter.
        HandlePointerExitAndEnter(data, nullptr);
    }
}

}  // namespace Engine::EventSystems
