// The effect helpers' rules.
#include "ui/EffectHelpers.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Animation.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Widgets.h"

namespace {

// A float to an integer in [lo, hi] with no undefined behaviour: NaN gives 0, the rest is clamped.
long long ClampedInteger(double value, long long lo, long long hi) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // Comparing as doubles before the cast stops infinities and huge values at the bounds; the
    // cast then only drops a fraction, toward zero.
    if (value <= static_cast<double>(lo)) return lo;
    if (value >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(value);
}

}  // namespace

SliderText::SliderText() {
    RegisterMessage("SetSliderText",
                    [this](const Engine::MessageArg& arg) { SetSliderText(Engine::MessageFloat(arg)); });
}

void SliderText::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.ReadComponent(fields, "text", text);
}
void SliderText::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "text", text);
}

std::string SliderText::Format(float value) {
    // The floor has to come before the conversion, whose cast alone would turn -0.5 into 0. An
    // infinite value ends as 2147483647 or -2147483648.
    return std::to_string(ClampedInteger(std::floor(static_cast<double>(value)),
                                         std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
}

void SliderText::SetSliderText(float value) {
    // Without a label the value is dropped, not kept for later.
    if (auto* label = text.get()) label->text = Format(value);
}

// The bounds mirror the result because the negation comes last: the order stays within -32768 to
// 32767, the signed 16-bit range. A height of 40000 is clamped to 32768 and gives -32768; -40000
// gives 32767.
int SortingOrderDynamitor::OrderFor(float worldY) {
    // Dropping the fraction first, then negating: 3.7 gives -3, -2.5 gives 2.
    return static_cast<int>(-ClampedInteger(std::trunc(static_cast<double>(worldY)), -32767, 32768));
}

void SortingOrderDynamitor::Start() {
    mr = gameObject().GetComponent<Engine::MeshRenderer>();
}

void SortingOrderDynamitor::LateUpdate() {
    // Recomputed from the world position on each call, so a higher object gets a smaller order.
    if (auto* renderer = mr.get()) renderer->SetSortingOrder(OrderFor(transform().position().y));
}

void Rotate::Start() {
    // Starting from the object's own rotation keeps its x and z tilt, since Update writes all
    // three angles back.
    angle = transform().localEulerAngles();
}

void Rotate::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02 s
    // adds 2 degrees. The sum lives in the field and is not read back, so a local rotation set
    // elsewhere after Start is overwritten.
    angle.y += 100 * static_cast<float>(Engine::Time::deltaTime());
    transform().SetLocalEulerAngles(angle);
}

CameraAnimationManager::CameraAnimationManager() {
    RegisterMessage("ShakeCamera", [this](const Engine::MessageArg&) { ShakeCamera(); });
}

void CameraAnimationManager::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    // Only the camera object is stored; Start looks up its animation player again.
    context.Read(fields, "m_cameraObj", m_cameraObj);
}
void CameraAnimationManager::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "m_cameraObj", m_cameraObj);
}

void CameraAnimationManager::Start() {
    if (auto* camera = m_cameraObj.get()) m_cameraShakeAni = camera->GetComponent<Engine::Animation>();
}

void CameraAnimationManager::ShakeCamera() {
    if (auto* player = m_cameraShakeAni.get()) player->Play();
}

void IPadFit::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.ReadComponent(fields, "target", target);
}
void IPadFit::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "target", target);
}

void IpadFitMgr::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "zhedang_up", zhedang_up);
    context.Read(fields, "zhedang_down", zhedang_down);
}
void IpadFitMgr::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "zhedang_up", zhedang_up);
    ctx.Write(f, "zhedang_down", zhedang_down);
}

void IpadFitMgr::Awake() {
    // Each bar is checked on its own, so a missing one does not keep the other visible.
    for (auto* bar : {zhedang_up.get(), zhedang_down.get()})
        if (bar) bar->SetActive(false);
}

void CubeClass::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "size", size);
    context.Read(fields, "color", color);
}
void CubeClass::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "size", size);
    ctx.Write(f, "color", color);
}
