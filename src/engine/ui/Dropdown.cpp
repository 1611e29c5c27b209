// The dropdown's value, caption, and the list it shows from its template.
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <exception>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

namespace {

// The child indices that lead from `top` down to `object`; false when it is not below (or is) `top`.
bool PathBelow(const GameObject& top, const GameObject* object, std::vector<int>& path) {
    // Emptied first, so a vector used before is fine. When `object` is `top` itself the walk ends
    // at once, giving true with an empty path.
    path.clear();
    for (const GameObject* o = object; o; o = o->parent()) {
        if (o == &top) {
            // The walk climbs, so the deepest index comes first: for child 2 of child 0 of `top`
            // it collects 2, 0 and the reversal makes it 0, 2.
            std::reverse(path.begin(), path.end());
            return true;
        }
        path.push_back(o->GetSiblingIndex());
    }
    path.clear();
    return false;
}

// The inverse of PathBelow, used to find in a copy what was located in the template; it relies on
// the copy keeping the order of children. An empty path gives `top` itself, and a path that does
// not exist in the copy gives null.
GameObject* Follow(GameObject& top, const std::vector<int>& path) {
    GameObject* o = &top;
    for (int index : path) {
        if (index < 0 || index >= static_cast<int>(o->children().size())) return nullptr;
        o = o->children()[index];
    }
    return o;
}

// The first object strictly below `top` with a Toggle, depth first, inactive ones included.
GameObject* FindItem(const GameObject& top) {
    // A child is tested before its own descendants, so the outermost Toggle of a branch becomes
    // the item. A Toggle on `top` itself does not count.
    for (GameObject* child : top.children()) {
        if (child->GetComponent<Toggle>()) return child;
        if (GameObject* below = FindItem(*child)) return below;
    }
    return nullptr;
}

// Mirrors the rectangle's placement on one axis (0 x, 1 y) about its parent's centre: pivot, anchors and
// anchored position.
void FlipLayoutOnAxis(RectTransform& rect, int axis) {
    // Returns a reference to the chosen component, so the same lines read and write either axis.
    auto at = [axis](Vector2& v) -> float& { return axis == 0 ? v.x : v.y; };
    Vector2 pivot = rect.pivot();
    at(pivot) = 1 - at(pivot);
    rect.SetPivot(pivot);
    Vector2 position = rect.anchoredPosition();
    at(position) = -at(position);
    rect.SetAnchoredPosition(position);
    Vector2 min = rect.anchorMin(), max = rect.anchorMax();
    // Kept because the next line overwrites it. The two anchors swap roles as they are mirrored: 0
    // and 0.25 become 0.75 and 1. With pivot 1, anchors 0 and position -2 on y, a list hanging 2
    // below its parent ends with pivot 0, anchors 1 and position 2, standing 2 above it.
    const float oldMin = at(min);
    at(min) = 1 - at(max);
    at(max) = 1 - oldMin;
    rect.SetAnchorMin(min);
    rect.SetAnchorMax(max);
}

// A list that reaches past the root canvas's rectangle on an axis opens the other way on it (above the
// dropdown instead of below, say).
void KeepInsideCanvas(RectTransform& list, const RectTransform& canvas) {
    const Rect area = canvas.rect();
    for (int axis = 0; axis < 2; ++axis) {
        Vector3 corners[4];
        // Read again for each axis, because a flip on x has already moved the list when y is
        // tested.
        list.GetWorldCorners(corners);
        bool outside = false;
        for (const Vector3& world : corners) {
            // The corners are brought into the canvas's own space, where its rect is given, so the
            // canvas's scale and rotation do not matter.
            const Vector3 c = canvas.InverseTransformPoint(world);
            const float v = axis == 0 ? c.x : c.y;
            const float lo = axis == 0 ? area.xMin() : area.yMin();
            const float hi = axis == 0 ? area.xMax() : area.yMax();
            // A thousandth of the canvas's extent, at least 0.001, so rounding does not flip a
            // list that lies flush with the edge. A canvas 1000 high allows 1 unit.
            const float slack = 1e-3f * std::max(1.0f, hi - lo);
            if (v < lo - slack || v > hi + slack) outside = true;
        }
        // The result is not tested again: a list that fits on neither side stays flipped.
        if (outside) FlipLayoutOnAxis(list, axis);
    }
}

// Both fields are written even when empty, so nothing remains of the option shown before.
void ShowPicture(Image& image, const Dropdown::OptionData& data) {
    image.picture = data.picture;
    image.sprite = data.image;
}

}  // namespace

void Dropdown::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Selectable::Deserialize(f, ctx);
    ctx.ReadComponent(f, "template", templateRect);
    ctx.ReadComponent(f, "captionText", captionText);
    ctx.ReadComponent(f, "captionImage", captionImage);
    ctx.ReadComponent(f, "itemText", itemText);
    ctx.ReadComponent(f, "itemImage", itemImage);
    // The present options are replaced when the field is an array; otherwise they stay.
    if (auto it = f.find("options"); it != f.end() && it->is_array()) {
        options.clear();
        for (const nlohmann::json& o : *it) {
            OptionData data;
            // An option is either a plain string or an object. An entry of another kind still adds
            // an empty option, which keeps later indices, and so the value, in step with the
            // scene.
            if (o.is_string()) {
                data.text = o.get<std::string>();
            } else if (o.is_object()) {
                ctx.Read(o, "text", data.text);
                ctx.Read(o, "image", data.image);
                ctx.ReadAsset(o, "picture", data.picture);
            }
            options.push_back(std::move(data));
        }
    }
    ctx.Read(f, "value", _value);
    // Needs the options to be read first. With three options a stored 7 becomes 2. Without options
    // the number is kept, so options added later can still make it valid.
    if (!options.empty()) _value = std::clamp(_value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Selectable::Serialize(f, ctx);
    ctx.WriteComponent(f, "template", templateRect);
    ctx.WriteComponent(f, "captionText", captionText);
    ctx.WriteComponent(f, "captionImage", captionImage);
    ctx.WriteComponent(f, "itemText", itemText);
    ctx.WriteComponent(f, "itemImage", itemImage);
    nlohmann::json list = nlohmann::json::array();
    for (const OptionData& data : options) {
        // Options are written in the object form, even those read from plain strings; Deserialize
        // takes both.
        nlohmann::json o = nlohmann::json::object();
        ctx.Write(o, "text", data.text);
        ctx.Write(o, "image", data.image);
        ctx.WriteAsset(o, "picture", data.picture);
        list.push_back(std::move(o));
    }
    f["options"] = std::move(list);
    ctx.Write(f, "value", _value);
}

void Dropdown::Awake() {
    if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
}

void Dropdown::Start() {
    // Again here: code that made the dropdown gave it its template after Awake.
    if (RectTransform* t = templateRect.get(); t && !_list.get()) t->gameObject().SetActive(false);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Close();
    Selectable::OnDisable();
}

void Dropdown::OnDestroy() {
    Close();
}

void Dropdown::Set(int value, bool notify) {
    if (options.empty()) return;
    // Clamped before the comparison, so an index past the end while the last is chosen changes nothing.
    value = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    if (value == _value) return;
    _value = value;
    RefreshShownValue();
    // Last, so a listener that reads value() or the caption finds the new choice already in place.
    if (notify) onValueChanged.Invoke(_value);
}

void Dropdown::RefreshShownValue() {
    static const OptionData none;
    // The value can lie outside the options, since `options` is public and Deserialize keeps the
    // value when there are none. The shared empty option then clears the caption.
    const bool valid = _value >= 0 && _value < static_cast<int>(options.size());
    const OptionData& data = valid ? options[_value] : none;
    if (Text* caption = captionText.get()) caption->text = data.text;
    if (Image* image = captionImage.get()) {
        ShowPicture(*image, data);
        image->SetEnabled(data.hasImage());
    }
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    // The value does not change here, but what it points at may: a value of 2 kept while there
    // were no options shows the third one once three are added.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) options.push_back({text, {}, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Assigned directly rather than through Set, so the listeners are not told.
    _value = 0;
    RefreshShownValue();
}

// Nulls are skipped, so positions here can differ from option indices: if option 1 of three could
// not be made, element 1 is the item of option 2.
std::vector<Toggle*> Dropdown::items() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& item : _items)
        if (Toggle* t = item.get()) out.push_back(t);
    return out;
}

void Dropdown::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left) return;
    // A click while the list is shown does nothing, as Show returns early then; it does not toggle
    // the list.
    Show();
}

void Dropdown::OnSubmit(EventSystems::BaseEventData&) {
    Show();
}

void Dropdown::OnCancel(EventSystems::BaseEventData&) {
    Hide();
}

bool Dropdown::ReadTemplate(TemplatePaths& paths, std::string& reason) const {
    const RectTransform* t = templateRect.get();
    if (!t) {
        reason = "it has no template";
        return false;
    }
    const GameObject& top = t->gameObject();
    const GameObject* item = FindItem(top);
    // Show uses the rectangles of the item and its parent without checking them, so a template
    // lacking either must be turned away here.
    if (!item || !item->rectTransform() || !item->parent() || !item->parent()->rectTransform()) {
        reason = "the template needs an interface object with a Toggle below it, serving as the item";
        return false;
    }
    PathBelow(top, item, paths.item);
    // A text on the item itself leaves an empty path, which Follow resolves to the item. Show
    // therefore also looks at itemText to tell this case from having no text at all.
    if (const Text* text = itemText.get()) {
        if (!PathBelow(*item, &text->gameObject(), paths.text) && &text->gameObject() != item) {
            reason = "the item text must be on the item or below it";
            return false;
        }
    }
    if (const Image* image = itemImage.get()) {
        if (!PathBelow(*item, &image->gameObject(), paths.image) && &image->gameObject() != item) {
            reason = "the item image must be on the item or below it";
            return false;
        }
    }
    return true;
}

void Dropdown::Show() {
    // These cases return without a log entry. The test of _list keeps a second list from being
    // opened over the first.
    if (!isActiveAndEnabled() || !IsInteractable() || _list.get()) return;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &gameObject(); o && !canvas; o = o->parent())
        canvas = o->GetComponent<Canvas>();
    if (!canvas) {
        Debug::LogError("Dropdown " + gameObject().name() +
                        ": not below a canvas, so it has nowhere to show");
        return;
    }
    // The canvas found may be nested in another; the blocker and the list go under the root one so
    // they cover the whole of it.
    Canvas& root = *canvas->rootCanvas();
    TemplatePaths paths;
    std::string reason;
    // Checked before anything is created, so a bad template leaves nothing to clean up.
    if (!ReadTemplate(paths, reason)) {
        Debug::LogError("Dropdown " + gameObject().name() + ": the template is not valid: " + reason);
        return;
    }
    GameObject& templateObject = templateRect->gameObject();

    GameObject* list = nullptr;
    try {
        list = &CreateDropdownList(templateObject);
    } catch (const std::exception& e) {
        Debug::LogError("Dropdown " + gameObject().name() + ": the list could not be made: " + e.what());
        return;
    }
    list->SetName("Dropdown List");
    list->SetActive(true);
    // Stored as soon as the copy exists, so Close can destroy it if a later step gives up.
    _list = list;
    GameObject* itemTemplate = Follow(*list, paths.item);
    RectTransform* listRect = list->rectTransform();
    if (!itemTemplate || !listRect) {  // a replaced CreateDropdownList made something else
        Close();
        return;
    }
    // The item may be inactive in the template. It is active while it is measured and copied, and
    // is hidden again once the copies are made.
    itemTemplate->SetActive(true);
    RectTransform& itemRect = *itemTemplate->rectTransform();
    GameObject& content = *itemTemplate->parent();
    RectTransform& contentRect = *content.rectTransform();

    // The item's margins inside its parent, which every item keeps.
    const Rect contentArea = contentRect.rect();
    const Rect itemArea = itemRect.rect();
    const Vector3 itemAt = itemRect.localPosition();
    // Adding the item's local position brings its rect into its parent's coordinates. With the
    // parent spanning y -14 to 14 and the item -10 to 10 at local y 0, offsetMin.y is 4 and
    // offsetMax.y is -4: an upper margin comes out negative, which is why the height below
    // subtracts it.
    const Vector2 offsetMin = itemArea.min() - contentArea.min() + Vector2{itemAt.x, itemAt.y};
    const Vector2 offsetMax = itemArea.max() - contentArea.max() + Vector2{itemAt.x, itemAt.y};
    const Vector2 itemSize = itemArea.size();

    _items.clear();
    std::vector<RectTransform*> placed;
    // The listeners hold a Ref and ask it on each call, so a toggle that fires when the dropdown
    // is gone does nothing.
    Ref<Dropdown> self(this);
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        const OptionData& data = options[i];
        GameObject* item = nullptr;
        try {
            item = &CreateItem(*itemTemplate);
        } catch (const std::exception& e) {
            Debug::LogError("Dropdown " + gameObject().name() + ": an item could not be made: " + e.what());
            _items.emplace_back(nullptr);  // the items stay at their options' indices
            continue;
        }
        item->SetActive(true);
        item->SetName("Item " + std::to_string(i) + (data.text.empty() ? "" : ": " + data.text));
        if (!paths.text.empty() || itemText.get())
            if (GameObject* o = Follow(*item, paths.text))
                if (Text* text = o->GetComponent<Text>()) text->text = data.text;
        if (!paths.image.empty() || itemImage.get())
            if (GameObject* o = Follow(*item, paths.image))
                if (Image* image = o->GetComponent<Image>()) {
                    ShowPicture(*image, data);
                    image->SetEnabled(data.hasImage());
                }
        Toggle* toggle = item->GetComponent<Toggle>();
        if (!toggle || !item->rectTransform()) {  // a replaced CreateItem made something else
            _items.emplace_back(nullptr);
            continue;
        }
        // Set silently and before the listener is added, so building the list does not count as
        // choosing an option.
        toggle->SetIsOnWithoutNotify(_value == i);
        toggle->onValueChanged.AddListener([self, i](bool) {
            if (Dropdown* d = self.get()) d->OnSelectItem(i);
        });
        // The selection moves to the current choice, so navigation starts from there.
        if (toggle->isOn()) toggle->Select();
        _items.emplace_back(toggle);
        placed.push_back(item->rectTransform());
    }
    itemTemplate->SetActive(false);

    // The items top down from the item's place; the list no taller than they need.
    const int count = static_cast<int>(placed.size());
    Vector2 size = contentRect.sizeDelta();
    // With items 20 high, margins of 4 and -4 and three items, this is 20 * 3 + 4 + 4 = 68.
    size.y = itemSize.y * count + offsetMin.y - offsetMax.y;
    contentRect.SetSizeDelta(size);
    // The list shrinks but does not grow: one 150 high around content of 68 loses 82, while
    // content taller than the list leaves its height alone.
    const float extraSpace = listRect->rect().height - contentRect.rect().height;
    if (extraSpace > 0)
        listRect->SetSizeDelta({listRect->sizeDelta().x, listRect->sizeDelta().y - extraSpace});
    for (int i = 0; i < count; ++i) {
        RectTransform& r = *placed[i];
        // Both y anchors go to the parent's bottom edge, so the position below counts from there
        // and sizeDelta.y is the item's height itself. The x placement stays as the template has
        // it.
        r.SetAnchorMin({r.anchorMin().x, 0});
        r.SetAnchorMax({r.anchorMax().x, 0});
        // The first option gets the highest place. With three items 20 high, a margin of 4 and
        // pivot 0.5, the positions are 54, 34 and 14.
        r.SetAnchoredPosition(
            {r.anchoredPosition().x, offsetMin.y + itemSize.y * (count - 1 - i) + itemSize.y * r.pivot().y});
        r.SetSizeDelta({r.sizeDelta().x, itemSize.y});
    }
    // Covers a template that was active when Show was called; otherwise it would be seen beside
    // its copy.
    templateObject.SetActive(false);
    // Comes after the list has its final height, which decides whether it fits, and before it
    // moves under the root canvas, since the flip mirrors it about its present parent.
    if (const RectTransform* canvasRect = root.gameObject().rectTransform())
        KeepInsideCanvas(*listRect, *canvasRect);

    GameObject* blocker = CreateBlocker(root);
    if (!_list.get()) {  // a replaced CreateBlocker hid the list again
        // This blocker is not in _blocker yet, so the Close that removed the list could not have
        // destroyed it.
        if (blocker) DestroyBlocker(*blocker);
        return;
    }
    _blocker = blocker;
    // Drawn and hit above everything else on the canvas, the blocker just below.
    list->transform().SetParent(&root.transform(), true);
    list->transform().SetAsLastSibling();
}

GameObject* Dropdown::CreateBlocker(Canvas& rootCanvas) {
    GameObject& blocker = GameObject::Create("Blocker", &rootCanvas.gameObject(), true);
    RectTransform& rect = *blocker.rectTransform();
    // Anchors from corner to corner with no size delta make the blocker fill the root canvas and
    // follow its size.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    Image& image = blocker.AddComponent<Image>();
    // Fully transparent: the image is there to give taps something to hit, not to be seen.
    image.color = {0, 0, 0, 0};
    Button& button = blocker.AddComponent<Button>();
    button.transition = Transition::None;
    // Keeps directional navigation from leading onto the blocker.
    button.navigation.mode = Navigation::Mode::None;
    Ref<Dropdown> self(this);
    button.onClick.AddListener([self] {
        if (Dropdown* d = self.get()) d->Hide();
    });
    return &blocker;
}

void Dropdown::DestroyBlocker(GameObject& blocker) {
    Object::Destroy(&blocker);
}

GameObject& Dropdown::CreateDropdownList(GameObject& templateObject) {
    // Placed under the template's own parent, so the copied anchors and position mean the same as
    // they do in the template.
    return Instantiate(templateObject, templateObject.transform().parent());
}

void Dropdown::DestroyDropdownList(GameObject& list) {
    Object::Destroy(&list);
}

GameObject& Dropdown::CreateItem(GameObject& itemTemplate) {
    return Instantiate(itemTemplate, itemTemplate.transform().parent());
}

// Nothing to do by default: the items lie inside the list, and Close destroys that right after
// this step. A subclass can release its own items here.
void Dropdown::DestroyItem(GameObject&) {}

// Runs from an item's toggle. _selecting turns away calls that arrive while one is in progress,
// such as when an onValueChanged listener changes another item's toggle. The listeners run while
// the list is still shown; choosing the current option again changes no value and just hides it.
void Dropdown::OnSelectItem(int index) {
    if (_selecting || !_list.get() || index < 0 || index >= static_cast<int>(_items.size())) return;
    _selecting = true;
    // A tap on the chosen item turns its toggle off; it stays the choice.
    if (Toggle* toggle = _items[index].get(); toggle && !toggle->isOn()) toggle->SetIsOnWithoutNotify(true);
    SetValue(index);
    Hide();
    _selecting = false;
}

void Dropdown::Close() {
    if (GameObject* list = _list.get()) {
        // Cleared before the destroy steps run, so a replaced step that calls back into Close
        // finds no list to destroy a second time.
        _list = nullptr;
        for (const Ref<Toggle>& item : _items)
            if (Toggle* t = item.get()) DestroyItem(t->gameObject());
        _items.clear();
        DestroyDropdownList(*list);
    }
    // Also reached without a list, to drop entries left from one that is already gone.
    _items.clear();
    // Handled apart from the list, because Show can give up when there is a list but no blocker
    // yet.
    if (GameObject* blocker = _blocker.get()) {
        _blocker = nullptr;
        DestroyBlocker(*blocker);
    }
}

void Dropdown::Hide() {
    Close();
    // Gives the selection back to the dropdown, as it may have been on an item now destroyed. This
    // happens even when no list was shown.
    if (isActiveAndEnabled()) Select();
}

}  // namespace Engine::UI
