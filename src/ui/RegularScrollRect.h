// A paged horizontal list on a scroll view: snaps to whole pages after a drag and scales its items by
// their distance from the list's centre.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ScrollRect.h"

class RegularScrollRect : public Engine::Component,
                          public Engine::EventSystems::IBeginDragHandler,
                          public Engine::EventSystems::IDragHandler,
                          public Engine::EventSystems::IEndDragHandler {
public:
    enum class scrolleType { hor = 0, ver = 1 };
    using DragEvent = Engine::Events::Event<int>;

    RegularScrollRect();
    std::string TypeName() const override { return "RegularScrollRect"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    scrolleType _scrType = scrolleType::hor;  // the axis of the scaling only; snapping is horizontal
    Engine::Ref<Engine::UI::ScrollRect> scroll;
    float sizeScale = 0.8f;
    float moveSpeed = 2;
    bool clickButton = true;
    bool scale = true;
    bool regular = true;
    int showNum = 0;
    float moveRatio = 0.5f;
    std::vector<Engine::Ref<Engine::RectTransform>> tranList;
    DragEvent endEvent, beginEvent;  // both carry curIndex

    void UpdateItem();
    void SetScrollIndex(int index, bool israpid);
    void NextIndex();
    void LastIndex();

    void Start() override;
    void Update() override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

    int curIndex() const { return _curIndex; }
    int allNum() const { return _allNum; }
    float eachPos() const { return _eachPos; }
    float targetPos() const { return _targetPos; }
    bool isReleasing() const { return _isRelese; }

    // The frame duration in game seconds; tests inject their own.
    void SetClock(std::function<double()> gameDelta) { _gameDelta = std::move(gameDelta); }

private:
    bool HasScroll(const char* what);
    int LastPage() const { return _allNum > showNum ? _allNum - showNum : 0; }
    float Position() { return scroll->horizontalNormalizedPosition(); }
    void StartSettleFromHere();

    bool _isRelese = false;
    float _beginPos = 0, _targetPos = 0, _lastPos = 0;
    float _eachPos = 0;
    float _curInertiaTime = 0;
    int _curIndex = 0;
    int _allNum = 0;
    float _widthPointx = 0, _hightPointy = 0;
    float _k = 0, _b = 0;
    bool _scaling = false;  // false when the first child gave no distance to scale by
    std::function<double()> _gameDelta;
};
