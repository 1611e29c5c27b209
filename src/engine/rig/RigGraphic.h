// The interface graphic that shows a rig: it holds the rig's data (named by a scene field), its skeleton and
// its animation state, advances the state every frame and is drawn by the interface renderer, each slot's
// picture at its bone's world transform.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Ref.h"
#include "engine/rig/AnimationState.h"
#include "engine/rig/RigData.h"
#include "engine/rig/Skeleton.h"
#include "engine/ui/Widgets.h"

namespace Engine::Rig {

// How scene fields name rig documents: asset name to a text asset holding the document (null when nothing
// holds it yet); set by the host, which finds them through the resource kit.
using RigDataLookup = std::function<Asset*(const std::string& assetName)>;
void SetRigDataLookup(RigDataLookup lookup);

// The rig's origin is the rectangle's pivot and its units are the rectangle's; y is up.
class RigGraphic : public UI::Graphic {
public:
    RigGraphic();
    std::string TypeName() const override { return "RigGraphic"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "RigGraphic" || Graphic::IsA(typeName);
    }
    // Fields: "rigData" (the document's asset name), "rig" (the document itself, in place of an asset; null
    // for none), "animation" (played on track 0 before the first frame, or in the first frame that finds
    // the document; "" for none), "loop" (whether it
    // loops), "timeScale" (the animation state's). A document in "rig" that does not read is one error line.
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void Start() override;
    void Update() override;  // advances the animation state by the frame's time

    // The document's asset name. Setting another name drops the data held; it is looked up when next needed
    // (until the lookup finds it; a document that does not read is one error line, and given up).
    const std::string& rigData() const { return _rigDataName; }
    void SetRigDataName(std::string assetName);
    // Data given by code (the name and any document in place are cleared); null for none.
    void SetRigData(std::shared_ptr<const RigData> data);
    // The document given in place of an asset (the name is cleared); false, holding nothing, when it does
    // not read (one error line).
    bool SetRigDocument(const nlohmann::json& document);
    // The data held, looked up first when named and not yet found; null when none.
    std::shared_ptr<const RigData> data() const;

    // The animation state: it plays the held data's animations (without data every name is unknown).
    AnimationState& animationState();
    const std::shared_ptr<AnimationState>& sharedAnimationState();

    // The skeleton as the animation state poses it now, world transforms updated; null without data.
    const Skeleton* PosedSkeleton() const;
    // The picture a slot shows, found through the picture lookup (null when none or not found yet).
    const Asset* SlotPicture(int slot) const;

    std::string animation;  // the starting animation
    bool loop = true;

private:
    void Resolve() const;
    void PlayStartingAnimation();
    void Hold(std::shared_ptr<const RigData> data) const;

    std::string _rigDataName;
    std::unique_ptr<nlohmann::json> _document;  // the "rig" field, kept to be written back
    mutable bool _givenUp = false;              // the named document did not read
    bool _startPending = false;                 // the starting animation waits for the document
    mutable std::shared_ptr<const RigData> _data;
    std::shared_ptr<AnimationState> _state;
    mutable std::unique_ptr<Skeleton> _skeleton;
    mutable uint64_t _posedAt = 0;
    mutable bool _posed = false;
    mutable std::vector<Ref<Asset>> _pictures;  // by slot: what the attachment name found
};

}  // namespace Engine::Rig
