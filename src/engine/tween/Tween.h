// The tween library's timeline pieces: a tween changes values over time (game time), a sequence plays tweens
// and callbacks one after another or together. Tweens run from the frame after they are made, and a tween
// whose target object is destroyed ends at once, calling nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/tween/Ease.h"

namespace Engine::Tweening {

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> callback);
    // Ends the tween; with `complete` its values jump to the end first and its completion callback runs.
    void Kill(bool complete = false);

    Ease ease() const { return _ease; }
    float delay() const { return _delay; }
    virtual float duration() const = 0;
    // Not killed and not yet at its end.
    bool IsActive() const { return !_killed && !_done; }
    bool IsComplete() const { return _done; }
    // Seconds played since its delay ended (at most its duration).
    float elapsed() const { return _played; }

    // Moves the tween on by `seconds` of its own time (delay first); false once it has ended.
    bool Advance(float seconds);

protected:
    // The values at the start are read when the tween begins (after its delay), so a tween made ahead of
    // time starts from what its target holds then.
    virtual void Begin() {}
    // Shows the state at `time` seconds (0..duration) of the tween.
    virtual void Render(float time) = 0;
    virtual bool TargetAlive() const { return true; }
    // The object whose values it changes (null for a sequence).
    virtual const Object* target() const { return nullptr; }

private:
    friend class Sequence;
    friend class TweenRunner;
    void Finish();

    Ease _ease = DefaultEase;
    float _delay = 0;
    float _clock = 0;   // time since the tween started, delay included
    float _played = 0;  // time rendered, delay excluded
    bool _begun = false;
    bool _done = false;
    bool _killed = false;
    bool _inSequence = false;  // a sequence plays it; the runner does not
    int64_t _madeInFrame = -1;
    std::function<void()> _onComplete;
};

// A tween of one value of type T (float, Vector2, Vector3) of a target object, through a getter and a setter.
template <class T>
class Tweener : public Tween {
public:
    Tweener(Object& target, std::function<T()> get, std::function<void(const T&)> set, T end, float duration)
        : _target(&target), _get(std::move(get)), _set(std::move(set)), _end(end), _duration(duration) {}

    float duration() const override { return _duration; }
    const T& endValue() const { return _end; }

protected:
    void Begin() override { _start = _get(); }
    void Render(float time) override {
        float progress = _duration > 0 ? Apply(ease(), time / _duration) : 1.0f;
        _set(_start + (_end - _start) * progress);
    }
    bool TargetAlive() const override { return static_cast<bool>(_target); }
    const Object* target() const override { return _target.get(); }

private:
    Ref<Object> _target;
    std::function<T()> _get;
    std::function<void(const T&)> _set;
    T _start{};
    T _end;
    float _duration;
};

// Tweens and callbacks placed on one timeline: Append puts a piece after everything so far, Join beside the
// piece appended last, AppendInterval leaves a gap, AppendCallback calls a function at the current end. A
// tween placed in a sequence is played only by it.
class Sequence : public Tween {
public:
    Sequence& Append(const std::shared_ptr<Tween>& tween);
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float time, const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

    float duration() const override { return _duration; }

protected:
    void Render(float time) override;

private:
    struct Piece {
        float start = 0;
        std::shared_ptr<Tween> tween;    // or
        std::function<void()> callback;  // called once when the timeline passes `start`
        bool fired = false;
    };
    void Place(float start, const std::shared_ptr<Tween>& tween);

    std::vector<Piece> _pieces;  // sorted by start, equal starts in the order they were placed
    float _duration = 0;
    float _lastStart = 0;
};

// Registers a new tween with the current world's runner, which plays it from the next frame on.
void Play(const std::shared_ptr<Tween>& tween);
// Kills every tween of the runner that targets `target`; returns how many.
int KillTweensOf(const Object& target, bool complete = false);
// Tweens the runner plays now (sequences count once).
size_t PlayingCount();

}  // namespace Engine::Tweening
