// A drop-down list: a caption that shows the chosen option, and, when clicked, a list of every option made
// from its template over a full-screen blocker.
#pragma once

#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Selectable.h"

namespace Engine {
class GameObject;
class RectTransform;
}  // namespace Engine

namespace Engine::UI {

class Canvas;
class Image;
class Text;
class Toggle;

// The template is an inactive object (usually a child of the dropdown) holding, somewhere below it, one
// object with a Toggle: the item. itemText and itemImage, when set, lie inside the item and show each
// option's text and picture. Show copies the template as "Dropdown List" beside it, fills its item's parent
// with one copy of the item per option ("Item 0: text", ...), the chosen one on, lays them out top down
// from the item's place and fits the list's height to them (a list reaching past the root canvas on an axis
// opens the other way on it: above the dropdown instead of below); a blocker covering the root canvas goes
// under the list (both as the root canvas's last children, the list on top), and a tap on the blocker hides
// the list. Choosing an item sets the value and hides the list. Everything the dropdown draws is drawn by its
// child graphics (caption, arrow, the list's images and texts).
class Dropdown : public Selectable,
                 public EventSystems::IPointerClickHandler,
                 public EventSystems::ISubmitHandler,
                 public EventSystems::ICancelHandler {
public:
    // An option: its text, and its picture (an asset name, as Image.sprite, or an asset given by code).
    struct OptionData {
        std::string text;
        std::string image;
        Ref<Asset> picture;
        bool hasImage() const { return !image.empty() || picture.get(); }
    };
    using DropdownEvent = Events::Event<int>;

    std::string TypeName() const override { return "Dropdown"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Dropdown" || Selectable::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void Awake() override;  // the template hidden
    void Start() override;  // the template hidden, the caption shows the value
    void OnDisable() override;
    void OnDestroy() override;

    Ref<RectTransform> templateRect;  // "template" in scenes and scripts
    Ref<Text> captionText;
    Ref<Image> captionImage;
    Ref<Text> itemText;
    Ref<Image> itemImage;
    std::vector<OptionData> options;
    DropdownEvent onValueChanged;

    int value() const { return _value; }
    // The value clamped into the options; the listeners hear it when it changed. With no options the value
    // stays as it is.
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    // The caption shows the chosen option's text and picture (the caption image hidden without one).
    void RefreshShownValue();
    void AddOptions(const std::vector<OptionData>& more);
    void AddOptions(const std::vector<std::string>& texts);
    // No options, value 0.
    void ClearOptions();

    // Shows the list (not when inactive, not interactable, already shown, outside a canvas, or with an
    // unusable template: the last two log an error).
    void Show();
    // Hides the list and its blocker and selects the dropdown.
    void Hide();
    bool IsExpanded() const { return _list.get() != nullptr; }
    GameObject* list() const { return _list.get(); }
    GameObject* blocker() const { return _blocker.get(); }
    // The items of the shown list, in option order (an item that could not be made is left out).
    std::vector<Toggle*> items() const;

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;
    void OnCancel(EventSystems::BaseEventData& eventData) override;

protected:
    // The steps of Show and Hide a subclass may replace. The blocker covers the root canvas and hides the
    // list when tapped; the list is a copy of the template; an item is a copy of the item template placed
    // by the caller. The destroy steps destroy.
    virtual GameObject* CreateBlocker(Canvas& rootCanvas);
    virtual void DestroyBlocker(GameObject& blocker);
    virtual GameObject& CreateDropdownList(GameObject& templateObject);
    virtual void DestroyDropdownList(GameObject& list);
    virtual GameObject& CreateItem(GameObject& itemTemplate);
    virtual void DestroyItem(GameObject& item);

private:
    void Set(int value, bool notify);
    void OnSelectItem(int index);
    // Destroys the list and the blocker without selecting anything (disable, destroy).
    void Close();
    // Where the item and its text and picture lie below the template, as child indices; false (with the
    // reason) when the template cannot make a list.
    struct TemplatePaths {
        std::vector<int> item, text, image;
    };
    bool ReadTemplate(TemplatePaths& paths, std::string& reason) const;

    int _value = 0;
    Ref<GameObject> _list;
    Ref<GameObject> _blocker;
    std::vector<Ref<Toggle>> _items;  // one per option, null where an item could not be made
    bool _selecting = false;
};

}  // namespace Engine::UI
