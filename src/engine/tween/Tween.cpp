// Tween and sequence timing.
#include "engine/tween/Tween.h"

#include <algorithm>

namespace Engine::Tweening {

// Moves tweens along a clock that Advance drives: the delay is waited out, Begin runs once, Render
// gets the played time, and Finish calls the completion callback at the end. Kill stops a tween
// early, optionally jumping to its end first. A Sequence keeps its pieces sorted by start time,
// and its Render fires callbacks and advances child tweens to match its own time.
Tween& Tween::SetEase(Ease ease) {
    _ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    _delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    _onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete && TargetAlive()) {
        // A tween killed during its delay has not begun, so Begin must run before the end is
        // rendered.
        if (!_begun) {
            _begun = true;
            Begin();
        }
        _played = duration();
        Render(_played);
        Finish();
    }
    _killed = true;
}

void Tween::Finish() {
    _done = true;
    // Moved out first: the callback may make new tweens or kill this one.
    if (auto callback = std::move(_onComplete)) callback();
}

bool Tween::Advance(float seconds) {
    if (!IsActive()) return false;
    if (!TargetAlive()) {
        _killed = true;
        return false;
    }
    if (seconds > 0) _clock += seconds;
    if (_clock < _delay) return true;
    if (!_begun) {
        _begun = true;
        Begin();
    }
    // With delay 1 and duration 2, a clock of 3.5 gives min(2.5, 2) = 2, so a long frame still
    // renders the exact end before finishing.
    _played = std::min(_clock - _delay, duration());
    Render(_played);
    if (_killed) return false;  // a sequence callback killed it
    if (_played >= duration()) {
        Finish();
        return false;
    }
    return true;
}

void Sequence::Place(float start, const std::shared_ptr<Tween>& tween) {
    if (!tween || tween.get() == this) return;
    tween->_inSequence = true;
    _lastStart = start;
    // Finds the place after pieces with the same start, so ties run in the order they were added.
    auto at = std::upper_bound(_pieces.begin(), _pieces.end(), start,
                               [](float t, const Piece& p) { return t < p.start; });
    _pieces.insert(at, Piece{start, tween, nullptr, false});
    // Start 1, delay 0.5 and duration 2 need a sequence of at least 3.5. The child's values are
    // read now, so a delay set on it later is not counted.
    _duration = std::max(_duration, start + tween->delay() + tween->duration());
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    Place(_duration, tween);
    return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
    Place(_lastStart, tween);
    return *this;
}

Sequence& Sequence::Insert(float time, const std::shared_ptr<Tween>& tween) {
    Place(time > 0 ? time : 0, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (seconds > 0) _duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto at = std::upper_bound(_pieces.begin(), _pieces.end(), _duration,
                               [](float t, const Piece& p) { return t < p.start; });
    _pieces.insert(at, Piece{_duration, nullptr, std::move(callback), false});
    return *this;
}

void Sequence::Render(float time) {
    // Pieces in timeline order; a callback may add tweens elsewhere or kill this sequence.
    for (size_t i = 0; i < _pieces.size() && !_killed; ++i) {
        Piece& piece = _pieces[i];
        if (time < piece.start) break;
        if (piece.callback) {
            if (!piece.fired) {
                piece.fired = true;
                // Called through a copy, since a callback that adds to this sequence may
                // reallocate _pieces and leave piece dangling.
                auto callback = piece.callback;
                callback();
            }
            continue;
        }
        Tween& tween = *piece.tween;
        if (!tween.IsActive()) continue;
        float local = time - piece.start;
        // Passes only the missing time: for a piece starting at 2, sequence time 3.5 and a child
        // clock of 1 give a step of 0.5. The child's clock includes its own delay.
        tween.Advance(local - tween._clock);
    }
}

}  // namespace Engine::Tweening
