// A player of animation clips: curves that drive transform (and graphic alpha) properties of an object and
// its descendants over game time, and events that send a message to the object at set times.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"

namespace Engine {

class Transform;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

// One animated value: `property` of the object at `path` below the player's object ("" is the object itself).
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, anchoredPosition.x|y,
// sizeDelta.x|y, and alpha (the colour alpha of the object's graphic).
struct AnimationCurveBinding {
    std::string path;
    std::string property;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;  // a message handler on the player's object
    std::string stringParameter;
};

struct AnimationClip {
    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurveBinding> curves;
    std::vector<AnimationEvent> events;  // sorted by time when the clip is added
    // The time of the last key or event.
    float length() const;
};

class Animation : public Component {
public:
    std::string TypeName() const override { return "Animation"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    // The default clip's name: what Play() plays.
    std::string clip;
    bool playAutomatically = true;

    void AddClip(AnimationClip clip);
    const AnimationClip* GetClip(const std::string& name) const;
    int GetClipCount() const { return static_cast<int>(_clips.size()); }

    // Plays the default clip, or the named one, from its start; false when there is no such clip.
    bool Play();
    bool Play(const std::string& name);
    void Stop();
    bool isPlaying() const { return _playing.has_value(); }
    bool IsPlaying(const std::string& name) const;
    // Seconds into the clip that plays (0 when none).
    float time() const { return _time; }

    void Start() override;
    void Update() override;

private:
    void Sample(const AnimationClip& clip, float clipTime);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);

    std::vector<AnimationClip> _clips;
    std::optional<size_t> _playing;  // index into _clips
    float _time = 0;
};

// Parses a clip from a document: {"name", "wrapMode", "curves": [{"path", "property", "keys"}],
// "events": [{"time", "function", "parameter"}]}. Throws std::invalid_argument naming what is wrong.
AnimationClip ClipFromJson(const nlohmann::json& clip);
// The document form ClipFromJson reads back to the same clip.
nlohmann::json ClipToJson(const AnimationClip& clip);

}  // namespace Engine
