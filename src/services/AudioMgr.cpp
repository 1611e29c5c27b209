// AudioMgr: finding the channels, choosing an effect channel, pausing and muting.
#include "services/AudioMgr.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Transform.h"

using Engine::AudioSource;
using Engine::Ref;

// Plays music, button clicks and effects through audio sources it refers to but does not own. A
// Ref to a destroyed source reads as null, so methods fetch the pointer at each use and test it
// before touching it. Awake fills the two static channels from child objects, while the effect
// pool comes from the saved fields through Deserialize or is set through the public member.
// PlayEffect picks one channel from the pool; pausing and muting effects walk all of it.
Ref<AudioSource> AudioMgr::btnAudioSource;
Ref<AudioSource> AudioMgr::musicSource;

namespace {

// The audio source on the direct child `name`, or an error line and nothing.
AudioSource* ChildSource(Engine::Transform& parent, const std::string& name) {
    // A child with the right name but no AudioSource does not end the search, so a later child of
    // the same name can still supply one.
    for (int i = 0; i < parent.childCount(); ++i) {
        Engine::Transform* child = parent.GetChild(i);
        if (child->gameObject().name() != name) continue;
        if (auto* source = child->gameObject().GetComponent<AudioSource>()) return source;
    }
    Engine::Debug::LogError("AudioMgr on " + parent.gameObject().name() + ": no child \"" + name +
                            "\" with an AudioSource; that channel stays as it was");
    return nullptr;
}

}  // namespace

void AudioMgr::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    // A missing field, or one that is not a list, leaves the pool as it is; an empty list empties
    // it.
    if (!fields.contains("sourcePool") || !fields["sourcePool"].is_array()) return;
    sourcePool.clear();
    for (const auto& path : fields["sourcePool"]) {
        AudioSource* source =
            path.is_string() ? context.ResolveComponent<AudioSource>(path.get<std::string>()) : nullptr;
        // A bad entry is left out and the rest close up: of three paths with the second bad, the
        // pool holds the first and third.
        if (source)
            sourcePool.emplace_back(source);
        else
            Engine::Debug::LogError("AudioMgr: sourcePool entry " + path.dump() + " names no AudioSource");
    }
}
void AudioMgr::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    // An entry destroyed meanwhile is left out: reading it back would name no source.
    nlohmann::json paths = nlohmann::json::array();
    for (const auto& source : sourcePool)
        if (source) paths.push_back(ctx.Reference(source));
    f["sourcePool"] = std::move(paths);
}

void AudioMgr::Awake() {
    if (AudioSource* source = ChildSource(transform(), "ButtonClicked")) btnAudioSource = source;
    if (AudioSource* source = ChildSource(transform(), "Music")) musicSource = source;
}

void AudioMgr::PlayMusic(Engine::AudioClip* clip) {
    if (AudioSource* music = musicSource.get()) {
        music->SetClip(clip);
        music->Play();
    }
}

void AudioMgr::StopMusic() {
    if (AudioSource* music = musicSource.get(); music && music->isPlaying()) music->Pause();
}

void AudioMgr::MuteMusic(bool flag) {
    if (AudioSource* music = musicSource.get()) music->SetMute(flag);
}

void AudioMgr::PlayEffect(Engine::AudioClip* clip, bool interrupts) {
    // Pausing first changes the choice below. With A playing and B idle, the clip goes to B
    // without `interrupts`; with it, A is paused, counts as not playing and takes the clip.
    if (interrupts) PauseAllOthers();
    AudioSource* chosen = nullptr;
    AudioSource* first = nullptr;
    for (const auto& ref : sourcePool) {
        AudioSource* source = ref.get();
        if (!source) continue;  // a destroyed channel is passed over
        // The fallback is the first live channel, not simply entry 0: with A destroyed and B and C
        // playing, B is cut off.
        if (!first) first = source;
        if (!source->isPlaying()) {
            chosen = source;
            break;
        }
    }
    if (!chosen) chosen = first;
    // The two texts tell a pool that was never filled from one whose sources are all gone.
    if (!chosen)
        throw std::runtime_error(sourcePool.empty()
                                     ? "AudioMgr.PlayEffect: sourcePool is empty"
                                     : "AudioMgr.PlayEffect: sourcePool holds no live AudioSource");
    chosen->SetClip(clip);
    chosen->Play();
}

void AudioMgr::PauseAllOthers() {
    for (const auto& ref : sourcePool)
        if (AudioSource* source = ref.get(); source && source->isPlaying()) source->Pause();
}

void AudioMgr::MuteEffect(bool flag) {
    for (const auto& ref : sourcePool)
        if (AudioSource* source = ref.get()) source->SetMute(flag);
    if (AudioSource* button = btnAudioSource.get()) button->SetMute(flag);
}

void AudioMgr::PlayBtnSound() {
    if (AudioSource* button = btnAudioSource.get()) button->Play();
}
