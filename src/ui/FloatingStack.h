// The floating HUD entries behind HUDImage and HUDText: each Add pops a graphic in, holds it, then lets it
// drift and fade along four curves in real time, stacked so later entries sit at the base; finished
// graphics are kept and reused, last in, first out.
#pragma once

#include <functional>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace Engine::UI {
class Graphic;
}

namespace UI {

class FloatingStack : public Engine::Component {
public:
    FloatingStack();

    float Width = 0;
    float Height = 0;
    Engine::Vector2 Offset;
    Engine::AnimationCurve XOffsetCurve;
    Engine::AnimationCurve YOffsetCurve;
    Engine::AnimationCurve AlphaCurve;
    Engine::AnimationCurve ScaleCurve;

    // True while any entry is live.
    bool isVisible() const { return !_list.empty(); }

    // Seconds since the application started; tests inject their own clock.
    using Clock = std::function<double()>;
    void SetClock(Clock clock) { _clock = std::move(clock); }

    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    void Update() override;
    void OnDisable() override;

    struct Entry {
        float Time = 0;
        float Stay = 0;
        float XOffset = 0;
        float YOffset = 0;
        Engine::Ref<Engine::UI::Graphic> Image;
        float MovementStart() const { return Time + Stay; }
    };
    const std::vector<Entry>& live() const { return _list; }
    size_t unusedCount() const { return _unused.size(); }

protected:
    // Takes an entry with its graphic coloured `c`; nothing while disabled. Returns the entry's graphic, or
    // null when nothing was added.
    Engine::UI::Graphic* AddEntry(Engine::Color c, float stayDuration);
    // A new graphic on `holder` (a child of this object), for a new entry.
    virtual Engine::UI::Graphic& MakeGraphic(Engine::GameObject& holder) = 0;

private:
    float Now() const;
    Entry& ObtainEntry(float now);
    void Layout();

    std::vector<Entry> _list;    // sorted by movement start
    std::vector<Entry> _unused;  // finished, kept for reuse
    int _counter = 0;
    bool _keysCopied = false;
    float _endTime = 0;
    Clock _clock;
};

}  // namespace UI
