// The carousel's layout, turning and settling.
#include "ui/CircleList.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/ui/CanvasSpace.h"

namespace {
// Spreads items round an ellipse by one shared angle, and turns them by changing it. Layout
// converts the angle into positions, scales and drawing order. A drag or the automatic turn
// advances it through AddToRotateAngle, then a settle moves it to a multiple of the item spacing.
// Two lists hold the same items: one in index order, one sorted by scale, whose last entry tells
// GetCurIndex what is in front. Changes to items or angle need a Layout call before that answer is
// current.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
}  // namespace

CircleList::CircleList()
    : _realDelta(&Engine::Time::unscaledDeltaTime), _gameDelta(&Engine::Time::deltaTime) {}

// Restores settings only. Items and angle are not stored, so the carousel is empty until
// UpdateItem or one of the add methods fills it. The keys must stay the same as in Serialize.
void CircleList::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.Read(f, "CenterX", CenterX);
    ctx.Read(f, "CenterY", CenterY);
    ctx.Read(f, "RadiusX", RadiusX);
    ctx.Read(f, "RadiusY", RadiusY);
    ctx.Read(f, "MinScale", MinScale);
    ctx.Read(f, "MaxScale", MaxScale);
    ctx.Read(f, "Speed", Speed);
    ctx.Read(f, "InertiaTime", InertiaTime);
    ctx.Read(f, "AdjustArg", AdjustArg);
    ctx.Read(f, "OriginalRotation", OriginalRotation);
    ctx.Read(f, "IsAutoMove", IsAutoMove);
    ctx.Read(f, "IsNearby", IsNearby);
}
void CircleList::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "CenterX", CenterX);
    ctx.Write(f, "CenterY", CenterY);
    ctx.Write(f, "RadiusX", RadiusX);
    ctx.Write(f, "RadiusY", RadiusY);
    ctx.Write(f, "MinScale", MinScale);
    ctx.Write(f, "MaxScale", MaxScale);
    ctx.Write(f, "Speed", Speed);
    ctx.Write(f, "InertiaTime", InertiaTime);
    ctx.Write(f, "AdjustArg", AdjustArg);
    ctx.Write(f, "OriginalRotation", OriginalRotation);
    ctx.Write(f, "IsAutoMove", IsAutoMove);
    ctx.Write(f, "IsNearby", IsNearby);
}

void CircleList::Layout() {
    if (mItemTransformList.empty()) return;
    const float A = AdjustArg;
    const float R = OriginalRotation;
    for (size_t i = 0; i < mItemTransformList.size(); ++i) {
        Engine::RectTransform* item = mItemTransformList[i].get();
        if (!item) continue;
        // Adding π puts item 0 in front at angle 0. With mRotateAngle at most 2π and the item's
        // offset below 2π, the sum stays under 5π, so removing one or two turns is enough. With
        // four items and mRotateAngle π/2, item 3 gets π/2 + 3π/2 + π = 3π, reduced to π: the
        // front.
        float a = mRotateAngle + static_cast<float>(i) * mDeltaAngle + kPi;
        if (a > 2 * kTwoPi)
            a -= 2 * kTwoPi;
        else if (a > kTwoPi)
            a -= kTwoPi;
        // Bends the even spacing, mirrored about π so both sides match; 0, π and 2π stay put.
        // AdjustArg 1 changes nothing, while 0.2 turns a = π/2 into π/2 * (0.2 + 0.8 * 0.5) =
        // 0.3π, closer to the back.
        float t;
        if (a < kPi) {
            t = a * (A + (1 - A) * a / kPi);
        } else {
            const float u = kTwoPi - a;
            t = kTwoPi - u * (A + (1 - A) * u / kPi);
        }
        // With no rotation, t = 0 is the top of the ellipse and t = π the bottom, where the front
        // item sits. OriginalRotation is in radians and tilts the whole ellipse about its centre.
        const float x = CenterX + RadiusX * std::sin(t) * std::cos(R) + RadiusY * std::cos(t) * std::sin(R);
        const float y = CenterY + RadiusY * std::cos(t) * std::cos(R) - RadiusX * std::sin(t) * std::sin(R);
        item->SetAnchoredPosition3D({x, y, 0});  // z = 0, as the local position
        // d is the distance from the back, 0 to π, so the scale grows towards the front: t = 0.3π
        // with the default limits gives 0.2 + 0.3 * 0.8 = 0.44.
        const float d = t < kPi ? t : kTwoPi - t;
        const float s = MinScale + d * (MaxScale - MinScale) / kPi;
        item->SetLocalScale({s, s, s});
    }
    // Stable, so items of equal scale, such as mirrored pairs, keep their former order. A
    // reference that is gone counts as scale 0.
    std::stable_sort(
        mAssistmItemTransformList.begin(), mAssistmItemTransformList.end(),
        [](const Engine::Ref<Engine::RectTransform>& l, const Engine::Ref<Engine::RectTransform>& r) {
            const float ls = l ? l->localScale().x : 0, rs = r ? r->localScale().x : 0;
            return ls < rs;
        });
    // Moving each item to the end in turn leaves the largest as last sibling, which is drawn over
    // the others.
    for (const auto& item : mAssistmItemTransformList)
        if (item) item->SetAsLastSibling();
}

// Finds the front item by name, not by pointer, so names must differ within the list: of two equal
// ones the lower index is returned. An empty list or a lost front item gives 0, the same as a real
// first item.
int CircleList::GetCurIndex() const {
    if (mItemTransformList.empty() || mAssistmItemTransformList.empty()) return 0;
    const Engine::RectTransform* front = mAssistmItemTransformList.back().get();
    if (!front) return 0;
    for (size_t i = 0; i < mItemTransformList.size(); ++i)
        if (mItemTransformList[i] && mItemTransformList[i]->gameObject().name() == front->gameObject().name())
            return static_cast<int>(i);
    return 0;
}

void CircleList::RecomputeDelta() {
    // With no items there are no neighbours: 0, so that later angles stay finite.
    mDeltaAngle = mItemTransformList.empty() ? 0 : kTwoPi / static_cast<float>(mItemTransformList.size());
}

void CircleList::Adopt(Engine::RectTransform* item) {
    item->SetParent(&transform(), true);
}

// Rebuilds the carousel from the active children and resets the angle. Indices follow the current
// sibling order, which Layout itself rearranges.
void CircleList::UpdateItem() {
    mTargetRotateAngle = mBeginRotateAngle = mDownPosition = mRotateAngle = mDeltaAngle = 0;
    targetIndex = 0;
    // Gathered completely first, because BatchAddItem reparents and reorders the very children
    // being walked.
    std::vector<Engine::RectTransform*> children;
    for (int i = 0; i < transform().childCount(); ++i) {
        Engine::Transform* child = transform().GetChild(i);
        if (!child->gameObject().activeSelf()) continue;
        if (auto* rect = child->gameObject().rectTransform()) children.push_back(rect);
    }
    mItemTransformList.clear();
    mAssistmItemTransformList.clear();
    BatchAddItem(children);
}

void CircleList::BatchAddItem(const std::vector<Engine::RectTransform*>& list) {
    for (Engine::RectTransform* item : list) {
        if (!item) continue;
        Adopt(item);
        mItemTransformList.emplace_back(item);
        mAssistmItemTransformList.emplace_back(item);
    }
    // The spacing has to be updated first, as Layout places items by it. The current angle is
    // kept.
    RecomputeDelta();
    Layout();
}

void CircleList::AddItem(Engine::RectTransform* item) {
    if (!item) return;
    item->gameObject().SetName("item" + std::to_string(nameCounter++));
    BatchAddItem({item});
}

void CircleList::InsertItem(int index, Engine::RectTransform* item) {
    // Both checks come before any change. An index equal to the count is valid and appends.
    if (index < 0 || index > static_cast<int>(mItemTransformList.size()))
        throw std::out_of_range("CircleList.InsertItem: index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(mItemTransformList.size()));
    if (!item) throw std::invalid_argument("CircleList.InsertItem: no item");
    Adopt(item);
    mItemTransformList.insert(mItemTransformList.begin() + index, Engine::Ref<Engine::RectTransform>(item));
    mAssistmItemTransformList.emplace_back(item);
    RecomputeDelta();
    Layout();
}

void CircleList::RemoveItem(Engine::RectTransform* item) {
    if (!item) return;
    auto drop = [item](ItemList& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(), [item](const auto& r) { return r.get() == item; }),
            list.end());
    };
    // Dropped from both lists before its object is destroyed, so the Layout below does not touch
    // it.
    drop(mItemTransformList);
    drop(mAssistmItemTransformList);
    Engine::Object::Destroy(&item->gameObject());
    if (!mItemTransformList.empty()) RecomputeDelta();
    Layout();
}

float CircleList::AddToRotateAngle(float delt) {
    // Remembers the angle before this step; SnapTarget compares the two to learn which way the
    // last step went.
    mDownPosition = mRotateAngle;
    mRotateAngle += delt;
    // Wraps into one turn for either sign: 0.1 - 0.3 = -0.2 has floor -1, so 2π is added, giving
    // about 6.08.
    mRotateAngle -= kTwoPi * std::floor(mRotateAngle / kTwoPi);
    if (mRotateAngle >= kTwoPi) mRotateAngle = 0;  // a tiny negative angle rounds up to 2π in floats
    return mRotateAngle;
}

float CircleList::SnapTarget() const {
    if (mDeltaAngle == 0) return 0;
    float k = std::trunc(mRotateAngle / mDeltaAngle);
    if (mRotateAngle > mDownPosition) k += 1;
    return k * mDeltaAngle;
}

void CircleList::StartSettle() {
    mTargetRotateAngle = SnapTarget();
    mBeginRotateAngle = mRotateAngle;
    mIsRelease = true;
}

void CircleList::SetTargetPosByIndex(int clickIndex) {
    const int count = static_cast<int>(mItemTransformList.size());
    if (clickIndex < 0 || clickIndex >= count) {
        // The turn would never find the item: ignored.
        Engine::Debug::LogError("CircleList.SetTargetPosByIndex: index " + std::to_string(clickIndex) +
                                " is outside the " + std::to_string(count) + " items");
        return;
    }
    if (targetIndex == clickIndex) {
        onToPlace.Invoke(GetCurIndex());
        return;
    }
    IsAutoMove = true;
    targetIndex = clickIndex;
    const int cur = GetCurIndex();
    // A growing angle brings lower indices to the front, hence +1 for going down. With IsNearby
    // the sign follows index order alone; otherwise the shorter way round is taken. From item 0 to
    // 5 of 6, the distance 5 exceeds half, 3, so the turn is +1 and wraps in one step, where
    // IsNearby would give -1 and pass five.
    if (IsNearby) {
        speedRotation = cur - clickIndex >= 1 ? 1 : -1;
    } else {
        const int d = std::abs(cur - clickIndex);
        const int half = count / 2;
        speedRotation = ((cur >= clickIndex && d <= half) || (cur < clickIndex && d > half)) ? 1 : -1;
    }
}

void CircleList::LateUpdate() {
    // A drag cancels a settle without firing onToPlace, and clears its progress so the next one
    // starts from 0.
    if (mIsDragging) {
        mIsRelease = false;
        currIntertiaTime = 0;
        return;
    }
    if (IsAutoMove) {
        const int count = static_cast<int>(mItemTransformList.size());
        if (count == 0 || targetIndex < 0 || targetIndex >= count || !mItemTransformList[targetIndex]) {
            IsAutoMove = false;  // nothing to turn to
        } else {
            const int cur = GetCurIndex();
            // Turns until the target is the front item, then leaves the exact alignment to the
            // settle, which takes its first step in this same call.
            if (mItemTransformList[cur] && mItemTransformList[targetIndex]->gameObject().name() ==
                                               mItemTransformList[cur]->gameObject().name()) {
                IsAutoMove = false;
                StartSettle();
            } else {
                AddToRotateAngle(Speed * static_cast<float>(_realDelta()) *
                                 static_cast<float>(speedRotation));
                Layout();
            }
        }
    }
    if (mIsRelease) {
        // Tested before the step, so the event comes one frame after the final position was laid
        // out. With InertiaTime 2 and frames of 0.125 s, progress runs 0.25, 0.5, 0.75, 1, 1.25,
        // and the sixth frame reports the front item.
        if (currIntertiaTime > 1) {
            mIsRelease = false;
            currIntertiaTime = 0;
            onToPlace.Invoke(GetCurIndex());
        } else {
            currIntertiaTime += InertiaTime * static_cast<float>(_gameDelta());
            const float t = std::clamp(currIntertiaTime, 0.0f, 1.0f);
            mRotateAngle = mBeginRotateAngle + (mTargetRotateAngle - mBeginRotateAngle) * t;
        }
        Layout();
    }
}

void CircleList::OnBeginDrag(Engine::EventSystems::PointerEventData&) {
    IsAutoMove = false;
    mIsDragging = true;
    onBegin.Invoke(0);
}

void CircleList::OnDrag(Engine::EventSystems::PointerEventData& eventData) {
    Engine::RectTransform* rect = gameObject().rectTransform();
    if (!rect) return;
    const Engine::Vector2 p = Engine::UI::ScreenToLocal(*rect, eventData.position);
    const float vx = p.x - CenterX, vy = p.y - CenterY;
    const float length = std::sqrt(vx * vx + vy * vy);
    if (length == 0 || !std::isfinite(length)) return;  // no tangent at the centre: no turn
    // The unit tangent at the pointer, so only movement round the centre counts and movement
    // towards or away from it gives no turn. Straight below the centre, a drag of 100 to the left
    // at Speed 3 turns by 100 * 3 * 0.005 = 1.5 radians.
    const float tx = vy / length, ty = -vx / length;
    const float turn = (eventData.delta.x * tx + eventData.delta.y * ty) * Speed * SpeedArg;
    AddToRotateAngle(turn);
    Layout();
}

void CircleList::OnEndDrag(Engine::EventSystems::PointerEventData&) {
    StartSettle();
    // Must be cleared along with starting the settle, since LateUpdate would otherwise take the
    // drag branch and discard it.
    mIsDragging = false;
}
