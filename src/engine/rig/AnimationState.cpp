// Track timing (loops, completions, queued starts), clearing, and the events told after each change.
#include "engine/rig/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/rig/Sampling.h"
#include "engine/rig/Skeleton.h"

namespace Engine::Rig {

// A looping entry wraps: with a duration of 2, a track time of 5 gives 1 and exactly 4 gives 0.
// One that does not loop holds at 2. A zero duration returns early, before fmod could divide by
// it.
float TrackEntry::animationTime() const {
    const double d = _animation->duration;
    if (d <= 0) return 0;
    if (_loop) return static_cast<float>(std::fmod(_trackTime, d));
    return static_cast<float>(std::min(_trackTime, d));
}

// The old tracks are cleared before _data changes. Entries a caller still holds share ownership of
// the old data, so their animation pointers stay valid.
void AnimationState::SetData(std::shared_ptr<const RigData> data) {
    ClearTracks();
    _data = std::move(data);
    ++_changes;
}

// Both failures return before a track is touched, so callers look up _tracks only once they have
// an entry.
TrackEntryPtr AnimationState::MakeEntry(int trackIndex, const std::string& name, bool loop, float delay) {
    if (trackIndex < 0) {
        Debug::LogError(_logName + ": track " + std::to_string(trackIndex) + " is negative");
        return nullptr;
    }
    const RigAnimation* animation = _data ? _data->FindAnimation(name) : nullptr;
    if (!animation) {
        Debug::LogError(_logName + ": no animation named \"" + name + "\"");
        return nullptr;
    }
    // An infinite or NaN delay would otherwise carry into _startAt or _wait and spoil the
    // comparisons that start the entry.
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    return TrackEntryPtr(new TrackEntry(_data, *animation, trackIndex, loop, delay));
}

TrackEntryPtr AnimationState::SetAnimation(int trackIndex, const std::string& name, bool loop) {
    TrackEntryPtr entry = MakeEntry(trackIndex, name, loop, 0);
    if (!entry) return nullptr;
    Track& track = _tracks[trackIndex];
    // Tell only records the event; listeners run in TellPending, once the track is consistent
    // again.
    if (track.current) Tell(Told::End, track.current);
    track.queue.clear();
    track.current = entry;
    entry->_started = true;
    ++_changes;
    // Comes last because a listener may change _tracks and leave `track` dangling; `entry` is a
    // pointer of its own.
    TellPending();
    return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    TrackEntryPtr entry = MakeEntry(trackIndex, name, loop, delay);
    if (!entry) return nullptr;
    Track& track = _tracks[trackIndex];
    track.queue.push_back(entry);
    // Only the front of the queue has a start time. Later entries get theirs in BeginNext, when
    // the one ahead becomes current.
    if (track.queue.size() == 1) {
        if (track.current)
            ScheduleFront(track);
        else
            entry->_wait = entry->_delay;
    }
    ++_changes;
    return entry;
}

void AnimationState::ClearTrack(int trackIndex) {
    auto it = _tracks.find(trackIndex);
    if (it == _tracks.end()) return;
    // Moved out first, since erasing destroys the Track. Queued entries go without an End event
    // because they never started.
    TrackEntryPtr current = std::move(it->second.current);
    _tracks.erase(it);
    ++_changes;
    if (current) Tell(Told::End, current);
    TellPending();
}

void AnimationState::ClearTracks() {
    // The map is emptied before any listener runs, so one that starts an animation finds fresh
    // tracks and its entry is not cleared here.
    std::map<int, Track> tracks = std::move(_tracks);
    _tracks.clear();
    ++_changes;
    for (auto& [index, track] : tracks)
        if (track.current) Tell(Told::End, track.current);
    TellPending();
}

TrackEntryPtr AnimationState::GetCurrent(int trackIndex) const {
    auto it = _tracks.find(trackIndex);
    return it == _tracks.end() ? nullptr : it->second.current;
}

// Needs a current entry and a non-empty queue. The result is on the playing entry's own clock:
// looping with a duration of 2 at track time 5, its loop ends at (2 + 1) * 2 = 6, so a delay of
// 0.5 gives 6.5.
void AnimationState::ScheduleFront(Track& track) {
    const TrackEntry& playing = *track.current;
    TrackEntry& next = *track.queue.front();
    const double d = playing._animation->duration;
    double completes;
    if (!playing._loop)
        completes = std::max(d, playing._trackTime);
    else if (d <= 0)
        completes = playing._trackTime;
    else
        completes = (std::floor(playing._trackTime / d) + 1) * d;  // the end of the loop it is in
    next._startAt = completes + next._delay;
}

void AnimationState::BeginNext(Track& track) {
    track.current = std::move(track.queue.front());
    track.queue.pop_front();
    track.current->_started = true;
    track.current->_trackTime = 0;
    if (!track.queue.empty()) ScheduleFront(track);
}

// The floor comparison reports one completion however many loops a step crosses: with a duration
// of 2, going from 1.5 to 6.5 compares 3 with 0 and tells Complete once.
void AnimationState::Advance(const TrackEntryPtr& held, double step) {
    TrackEntry& entry = *held;
    const double before = entry._trackTime;
    entry._trackTime += step;
    const double d = entry._animation->duration;
    bool completed;
    if (!entry._loop)
        completed = !entry._completed && entry._trackTime >= d;
    else if (d <= 0)
        completed = step > 0 || !entry._completed;
    else
        completed = std::floor(entry._trackTime / d) > std::floor(before / d);
    if (!completed) return;
    entry._completed = true;
    Tell(Told::Complete, held);
}

// Time left over when an entry starts is passed on to it. With a delta of 0.5 and a start due in
// 0.2, the old entry advances 0.2 and the new one 0.3.
void AnimationState::UpdateTrack(Track& track, double delta) {
    double left = delta;
    // Every pass either returns or starts one queued entry, so the loop ends with the queue.
    while (true) {
        if (!track.current) {
            if (track.queue.empty()) return;
            TrackEntry& next = *track.queue.front();
            if (left < next._wait) {
                next._wait -= left;
                return;
            }
            left -= next._wait;
            next._wait = 0;
            BeginNext(track);
            continue;
        }
        if (!track.queue.empty()) {
            // Clamped at zero so that a start time already passed never moves the current entry
            // backwards.
            const double until = std::max(0.0, track.queue.front()->_startAt - track.current->_trackTime);
            if (left >= until) {
                // Advancing before End is recorded puts a Complete reached in this step ahead of
                // it.
                Advance(track.current, until);
                left -= until;
                Tell(Told::End, track.current);
                BeginNext(track);
                continue;
            }
        }
        Advance(track.current, left);
        return;
    }
}

void AnimationState::Update(float deltaTime) {
    double delta = static_cast<double>(deltaTime) * timeScale;
    if (!std::isfinite(delta) || delta < 0) delta = 0;
    for (auto& [index, track] : _tracks) UpdateTrack(track, delta);
    ++_changes;
    TellPending();
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose keeps the last pose from lingering where no current animation
    // has keys.
    skeleton.SetToSetupPose();
    for (const auto& [index, track] : _tracks) {
        const TrackEntry* entry = track.current.get();
        // An entry of another rig's data keys other bones: skipped.
        if (!entry || entry->_data.get() != &skeleton.data()) continue;
        ApplyAnimation(*entry->_animation, entry->animationTime(), skeleton);
    }
}

void AnimationState::TellPending() {
    if (_telling) return;  // a listener's change: its events join the pass that runs
    std::shared_ptr<AnimationState> self = weak_from_this().lock();  // a listener may drop the owner
    _telling = true;
    // Indexed, with the size read again on each pass, because a listener's change can append to
    // _pending and reallocate it. The pair is copied out for the same reason.
    for (size_t i = 0; i < _pending.size(); ++i) {
        auto [kind, entry] = _pending[i];
        (kind == Told::Complete ? Complete : End).Invoke(entry);
    }
    _pending.clear();
    _telling = false;
}

}  // namespace Engine::Rig
