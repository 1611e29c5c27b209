// The animation state of a rig: tracks that each play one animation at a time, with a queue behind it,
// advanced by the frame's time and applied to a skeleton (a higher track wins what both key).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/rig/RigData.h"

namespace Engine::Rig {

class Skeleton;

// One animation set or queued on a track.
class TrackEntry {
public:
    const RigAnimation& animation() const { return *_animation; }
    const std::string& animationName() const { return _animation->name; }
    int trackIndex() const { return _track; }
    bool loop() const { return _loop; }
    float delay() const { return _delay; }
    float duration() const { return _animation->duration; }
    // False while it waits in its track's queue.
    bool started() const { return _started; }
    // Seconds played since it started (time scale applied).
    float trackTime() const { return static_cast<float>(_trackTime); }
    // Where in the animation it stands: wrapped when looping, held at the end otherwise.
    float animationTime() const;

private:
    friend class AnimationState;
    TrackEntry(std::shared_ptr<const RigData> data, const RigAnimation& animation, int track, bool loop,
               float delay)
        : _data(std::move(data)), _animation(&animation), _track(track), _loop(loop), _delay(delay) {}

    std::shared_ptr<const RigData> _data;  // keeps the animation alive
    const RigAnimation* _animation;
    int _track;
    bool _loop;
    float _delay;
    double _trackTime = 0;
    bool _started = false;
    bool _completed = false;  // a completion was reported (a non-looping entry reports one)
    double _startAt = 0;      // first behind a playing entry: that entry's track time when this one starts
    double _wait = 0;         // first on an empty track: seconds before it starts
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    explicit AnimationState(std::shared_ptr<const RigData> data = nullptr) : _data(std::move(data)) {}

    // Another rig's animations: every track is cleared first.
    void SetData(std::shared_ptr<const RigData> data);
    const std::shared_ptr<const RigData>& data() const { return _data; }
    // Who the error lines name ("RigGraphic Circle"); "AnimationState" unless told.
    void SetLogName(std::string name) { _logName = std::move(name); }

    // Plays the named animation on the track from its start now: what played there ends and its queue is
    // dropped. An unknown name (or a negative track) logs one error, changes nothing and returns null.
    TrackEntryPtr SetAnimation(int trackIndex, const std::string& name, bool loop);
    // Queues the named animation on the track: it starts `delay` seconds after the entry before it
    // completes (a looping one: at the end of the loop it is in when this entry is next), or `delay` seconds
    // from now on an empty track. A negative or non-finite delay counts as 0. Errors as SetAnimation.
    TrackEntryPtr AddAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    // The track's entry ends, its queue is dropped and it keys nothing any more.
    void ClearTrack(int trackIndex);
    void ClearTracks();
    // The entry playing on the track (null when none).
    TrackEntryPtr GetCurrent(int trackIndex) const;

    // Multiplies every update's time; a negative or non-finite product stands the state still.
    float timeScale = 1;

    // Advances every track by `deltaTime` seconds (times timeScale), starting queued entries on time; the
    // events of the update are told after all tracks have moved.
    void Update(float deltaTime);
    // Poses the skeleton's bones and slots: setup pose, then each track's entry in track order. World
    // transforms are the skeleton's to update.
    void Apply(Skeleton& skeleton) const;
    // Counts the changes of what Apply poses, so a pose can be kept until the next one.
    uint64_t changes() const { return _changes; }

    // A looping entry completes at the end of each loop (at most once an update), another once at its end.
    Events::Event<TrackEntryPtr> Complete;
    // An entry that started ends when it is replaced, cleared or followed by the next of its queue.
    Events::Event<TrackEntryPtr> End;

private:
    struct Track {
        TrackEntryPtr current;
        std::deque<TrackEntryPtr> queue;
    };
    enum class Told { Complete, End };

    TrackEntryPtr MakeEntry(int trackIndex, const std::string& name, bool loop, float delay);
    void UpdateTrack(Track& track, double delta);
    void Advance(const TrackEntryPtr& entry, double step);
    // The queue's first entry becomes the track's current one.
    void BeginNext(Track& track);
    // When the queue's first entry starts, behind the playing one.
    static void ScheduleFront(Track& track);
    void Tell(Told kind, const TrackEntryPtr& entry) { _pending.emplace_back(kind, entry); }
    void TellPending();

    std::shared_ptr<const RigData> _data;
    std::string _logName = "AnimationState";
    std::map<int, Track> _tracks;
    std::vector<std::pair<Told, TrackEntryPtr>> _pending;
    bool _telling = false;
    uint64_t _changes = 0;
};

}  // namespace Engine::Rig
