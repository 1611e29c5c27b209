// Playing the world's tweens once per frame.
#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace Engine::Tweening {

namespace {
// Keeps one runner component for the current world and plays tweens through it. Play makes the
// component when there is none, while the free KillTweensOf and PlayingCount return 0 in that
// case. Update advances the list and afterwards erases what has ended, so between updates the list
// can still hold ended tweens, which is why killing and counting test IsActive.
Ref<TweenRunner> runner;
World* runnerWorld = nullptr;
}  // namespace

TweenRunner& TweenRunner::Current() {
    World& world = World::Current();
    // A live runner is not enough: one that belongs to another world is left alone and a new host
    // is made in this one.
    if (!runner || runnerWorld != &world) {
        GameObject& host = GameObject::Create("[Tweens]");
        host.DontDestroyOnLoad();
        runner = &host.AddComponent<TweenRunner>();
        runnerWorld = &world;
    }
    return *runner;
}

void TweenRunner::Add(const std::shared_ptr<Tween>& tween) {
    if (!tween || tween->_inSequence || std::find(_tweens.begin(), _tweens.end(), tween) != _tweens.end())
        return;
    // Update compares this stamp with its own frame number, so the tween waits whether Update has
    // already run this frame or not.
    tween->_madeInFrame = Time::frameCount();
    _tweens.push_back(tween);
}

int TweenRunner::KillTweensOf(const Object& target, bool complete) {
    int killed = 0;
    // By index: a completion callback may play new tweens.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        // The copied pointer keeps the tween alive during its callback, which may call Add and
        // make the vector reallocate.
        std::shared_ptr<Tween> tween = _tweens[i];
        if (tween->IsActive() && tween->target() == &target) {
            tween->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

size_t TweenRunner::Count() const {
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(),
                                             [](const auto& t) { return t->IsActive() && !t->_inSequence; }));
}

void TweenRunner::Update() {
    const float delta = static_cast<float>(Time::deltaTime());
    const int64_t frame = Time::frameCount();
    // By index: callbacks may add tweens, which wait for the next frame.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        std::shared_ptr<Tween> tween = _tweens[i];
        if (tween->_inSequence || tween->_madeInFrame == frame) continue;
        tween->Advance(delta);
    }
    // Erasing waits until the loop is over, so indexes stay valid during callbacks. A tween that
    // was put in a sequence after Add also leaves here, without being killed.
    std::erase_if(_tweens, [](const auto& t) { return !t->IsActive() || t->_inSequence; });
}

void Play(const std::shared_ptr<Tween>& tween) {
    TweenRunner::Current().Add(tween);
}

int KillTweensOf(const Object& target, bool complete) {
    if (!runner || !World::HasCurrent() || runnerWorld != &World::Current()) return 0;
    return runner->KillTweensOf(target, complete);
}

size_t PlayingCount() {
    if (!runner || !World::HasCurrent() || runnerWorld != &World::Current()) return 0;
    return runner->Count();
}

}  // namespace Engine::Tweening
