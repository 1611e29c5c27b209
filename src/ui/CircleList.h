// A carousel: lays its items out on an ellipse, shrinks the ones at the back, turns under the finger and
// settles with one item in front.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/EventData.h"

class CircleList : public Engine::Component,
                   public Engine::EventSystems::IBeginDragHandler,
                   public Engine::EventSystems::IDragHandler,
                   public Engine::EventSystems::IEndDragHandler {
public:
    using DragEvent = Engine::Events::Event<int>;
    using ItemList = std::vector<Engine::Ref<Engine::RectTransform>>;

    CircleList();
    std::string TypeName() const override { return "CircleList"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    float CenterX = 0, CenterY = 0;
    float RadiusX = 500, RadiusY = 500;
    float MinScale = 0.2f, MaxScale = 1.0f;
    float Speed = 3;
    float InertiaTime = 2;  // a settle takes 1 / InertiaTime seconds
    float AdjustArg = 0.2f;
    float OriginalRotation = 0;
    bool IsAutoMove = true;
    bool IsNearby = false;
    static constexpr float SpeedArg = 0.005f;
    DragEvent onToPlace;  // a settle ended: the front item's index
    DragEvent onBegin;    // a drag began: always 0

    const ItemList& ItemTransformList() const { return mItemTransformList; }

    void UpdateItem();
    void AddItem(Engine::RectTransform* item);
    void BatchAddItem(const std::vector<Engine::RectTransform*>& list);
    // Throws std::out_of_range for an index outside 0..count; nothing changes then.
    void InsertItem(int index, Engine::RectTransform* item);
    void RemoveItem(Engine::RectTransform* item);
    int GetCurIndex() const;
    void SetTargetPosByIndex(int clickIndex);
    float AddToRotateAngle(float delt);

    void LateUpdate() override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

    float rotateAngle() const { return mRotateAngle; }
    float deltaAngle() const { return mDeltaAngle; }
    bool isReleasing() const { return mIsRelease; }

    // Frame durations: the automatic turn uses real time, the settle game time; tests inject their own.
    void SetClocks(std::function<double()> realDelta, std::function<double()> gameDelta) {
        _realDelta = std::move(realDelta);
        _gameDelta = std::move(gameDelta);
    }

private:
    void Layout();
    void Adopt(Engine::RectTransform* item);
    void RecomputeDelta();
    float SnapTarget() const;
    void StartSettle();

    ItemList mItemTransformList;
    ItemList mAssistmItemTransformList;  // re-sorted by scale at every layout: the last is in front
    float mRotateAngle = 0;
    float mDeltaAngle = 0;
    bool mIsDragging = false;
    bool mIsRelease = false;
    float currIntertiaTime = 0;
    float mTargetRotateAngle = 0, mBeginRotateAngle = 0;
    float mDownPosition = 0;
    int speedRotation = 1;
    int targetIndex = 0;
    int nameCounter = 0;
    std::function<double()> _realDelta, _gameDelta;
};
