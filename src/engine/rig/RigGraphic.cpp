// The rig graphic's data lookup, fields, frame update and pose kept between changes of its state.
#include "engine/rig/RigGraphic.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"

namespace Engine::Rig {
namespace {
// Keeps a rig's parsed data, skeleton, slot pictures and animation state in step. Data arrives by
// asset name, as a document in place or from code, and all three ways end in Hold, which rebuilds
// what depends on it. A named document is found lazily: the accessors and Update call Resolve,
// which asks the host's lookup until an asset turns up. Start and Update set the starting
// animation going once data exists, and PosedSkeleton poses again only when the state's change
// count has moved.
RigDataLookup& Lookup() {
    static RigDataLookup lookup;  // main thread only, set once by the host
    return lookup;
}
}  // namespace

void SetRigDataLookup(RigDataLookup lookup) {
    Lookup() = std::move(lookup);
}

RigGraphic::RigGraphic() : _state(std::make_shared<AnimationState>()) {}

void RigGraphic::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    std::string name;
    if (ctx.Read(f, "rigData", name)) SetRigDataName(std::move(name));
    // Read after the name, so a document in place wins: SetRigDocument clears the name just set.
    if (auto it = f.find("rig"); it != f.end() && !it->is_null()) SetRigDocument(*it);
    ctx.Read(f, "animation", animation);
    ctx.Read(f, "loop", loop);
    ctx.Read(f, "timeScale", _state->timeScale);
}

void RigGraphic::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Graphic::Serialize(f, ctx);
    ctx.Write(f, "rigData", _rigDataName);
    f["rig"] = _document ? *_document : nlohmann::json();
    ctx.Write(f, "animation", animation);
    ctx.Write(f, "loop", loop);
    ctx.Write(f, "timeScale", _state->timeScale);
}

void RigGraphic::SetRigDataName(std::string assetName) {
    // Setting the name already held keeps the parsed data, or the record that it failed to parse.
    // An empty name goes on regardless, since it must also drop data that came without a name.
    if (!assetName.empty() && assetName == _rigDataName) return;
    _rigDataName = std::move(assetName);
    _document.reset();
    _givenUp = false;
    Hold(nullptr);
}

void RigGraphic::SetRigData(std::shared_ptr<const RigData> data) {
    _rigDataName.clear();
    _document.reset();
    _givenUp = false;
    Hold(std::move(data));
}

bool RigGraphic::SetRigDocument(const nlohmann::json& document) {
    SetRigData(nullptr);
    try {
        Hold(std::make_shared<const RigData>(RigDataFromJson(document)));
        _document = std::make_unique<nlohmann::json>(document);
        return true;
    } catch (const RigDataError& e) {
        Debug::LogError("RigGraphic " + name() + ": rig document: " + e.what());
        return false;
    }
}

// Const and working on mutable fields, so that const accessors can bring in the data on first use.
void RigGraphic::Hold(std::shared_ptr<const RigData> data) const {
    _data = std::move(data);
    _skeleton = _data ? std::make_unique<Skeleton>(_data) : nullptr;
    _pictures.assign(_data ? _data->slots.size() : 0, nullptr);
    _posed = false;
    _state->SetData(_data);
}

void RigGraphic::Resolve() const {
    // _givenUp keeps a document that failed to parse from being parsed and logged again every
    // frame.
    if (_data || _rigDataName.empty() || _givenUp || !Lookup()) return;
    Asset* asset = Lookup()(_rigDataName);
    if (!asset) return;  // not loaded yet: asked again when next needed
    _state->SetLogName("RigGraphic " + name());
    try {
        Hold(std::make_shared<const RigData>(ParseRigData(asset->text())));
    } catch (const RigDataError& e) {
        Debug::LogError("RigGraphic " + name() + ": rig data \"" + _rigDataName + "\": " + e.what());
        _givenUp = true;
    }
}

std::shared_ptr<const RigData> RigGraphic::data() const {
    Resolve();
    return _data;
}

AnimationState& RigGraphic::animationState() {
    return *sharedAnimationState();
}

const std::shared_ptr<AnimationState>& RigGraphic::sharedAnimationState() {
    Resolve();
    _state->SetLogName("RigGraphic " + name());
    return _state;
}

void RigGraphic::Start() {
    // A document that nothing holds yet (the resources are read after the boot scene starts) plays its
    // starting animation once it is found.
    _startPending = !animation.empty();
    PlayStartingAnimation();
}

void RigGraphic::PlayStartingAnimation() {
    // data() tries the lookup itself, so the request stays pending from frame to frame until a
    // document is there.
    if (!_startPending || !data()) return;
    _startPending = false;
    animationState().SetAnimation(0, animation, loop);
}

void RigGraphic::Update() {
    // Comes before the state advances, so a rig found in this frame has its animation set before
    // the frame's time is applied.
    PlayStartingAnimation();
    Resolve();
    _state->Update(static_cast<float>(Time::deltaTime()));
}

const Skeleton* RigGraphic::PosedSkeleton() const {
    Resolve();
    if (!_skeleton) return nullptr;
    // The count alone is not enough: a skeleton just built by Hold is still unposed even if the
    // count equals _posedAt.
    if (!_posed || _posedAt != _state->changes()) {
        _state->Apply(*_skeleton);
        _skeleton->UpdateWorldTransform();
        _posedAt = _state->changes();
        _posed = true;
    }
    return _skeleton.get();
}

const Asset* RigGraphic::SlotPicture(int slot) const {
    Resolve();
    if (!_data || slot < 0 || slot >= static_cast<int>(_pictures.size())) return nullptr;
    // Only a found picture ends the search here; an empty entry is looked up again on the next
    // call, so a picture that loads late still appears.
    if (Asset* found = _pictures[slot].get()) return found;
    _pictures[slot] = UI::LookUpPicture(_data->slots[slot].attachment);
    return _pictures[slot].get();
}

}  // namespace Engine::Rig
