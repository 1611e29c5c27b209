// A small dropdown scene for tests: a 200x100 overlay canvas, a dropdown of options A, B and C with its
// caption and template, and the values its event reported.
#pragma once

#include <string>
#include <vector>

#include "UiScene.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"

namespace UiTest {
// A 200x100 overlay canvas; the dropdown's box at the top centre, 80x20, and below it its template: a
// 80x70 panel whose content is anchored along its top, holding one 20 high item with a label.
template <class D = UI::Dropdown>
struct DropdownScene {
    UiScene s;
    GameObject* canvas = nullptr;
    D* dropdown = nullptr;
    UI::Text* caption = nullptr;
    GameObject* templateObject = nullptr;
    std::vector<int> changes;

    DropdownScene() {
        UI::RegisterWidgetComponents();
        s.Events();
        canvas = &s.Canvas("Canvas");
        GameObject& box = s.Box("Dropdown", *canvas, {0, 35}, {80, 20});
        caption = &GameObject::Create("Label", &box, true).AddComponent<UI::Text>();
        templateObject = &s.Box("Template", box, {0, -45}, {80, 70});
        GameObject& content = GameObject::Create("Content", templateObject, true);
        RectTransform& c = *content.rectTransform();
        c.SetAnchorMin({0, 1});
        c.SetAnchorMax({1, 1});
        c.SetPivot({0.5f, 1});
        c.SetSizeDelta({0, 20});
        GameObject& item = GameObject::Create("Item", &content, true);
        RectTransform& i = *item.rectTransform();
        i.SetAnchorMin({0, 0.5f});
        i.SetAnchorMax({1, 0.5f});
        i.SetSizeDelta({0, 20});
        item.AddComponent<UI::Image>();
        item.AddComponent<UI::Toggle>();
        GameObject& label = GameObject::Create("Item Label", &item, true);
        label.rectTransform()->SetAnchorMin({0, 0});
        label.rectTransform()->SetAnchorMax({1, 1});
        label.rectTransform()->SetSizeDelta({0, 0});
        auto& itemLabel = label.AddComponent<UI::Text>();
        itemLabel.raycastTarget = false;
        dropdown = &box.AddComponent<D>();
        dropdown->templateRect = templateObject->rectTransform();
        dropdown->captionText = caption;
        dropdown->itemText = &itemLabel;
        dropdown->AddOptions(std::vector<std::string>{"A", "B", "C"});
        dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
        s.Frame();
    }
    Vector2 ScreenOf(GameObject& o) const {
        return RectTransformUtility::WorldToScreenPoint(nullptr, o.transform().position());
    }
    GameObject& Item(int index) const { return dropdown->items().at(index)->gameObject(); }
};

}  // namespace UiTest
