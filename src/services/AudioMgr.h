// The audio component scripts play sound through: a music channel, a button-click channel and a pool of
// effect channels, each an audio source.
#pragma once

#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Ref.h"

// Main thread only. Calls on a channel that is unset (or destroyed) do nothing.
class AudioMgr : public Engine::Component {
public:
    std::string TypeName() const override { return "AudioMgr"; }
    // Field "sourcePool": a list of paths to objects carrying an audio source.
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    // Takes the audio sources of the direct children "ButtonClicked" and "Music" as the shared channels;
    // a child missing (or without an audio source) is an error line and that channel keeps its value.
    void Awake() override;

    // Shared by every AudioMgr and the static button sound; the one created last decides.
    static Engine::Ref<Engine::AudioSource> btnAudioSource;
    static Engine::Ref<Engine::AudioSource> musicSource;
    // The effect channels; AudioMgr never adds or removes one.
    std::vector<Engine::Ref<Engine::AudioSource>> sourcePool;

    // The music channel's clip := clip, played from its start.
    void PlayMusic(Engine::AudioClip* clip);
    // Pauses the music when it plays (not rewound).
    void StopMusic();
    void MuteMusic(bool flag);
    // With `interrupts`, first pauses every playing effect channel. The clip goes to the first channel that
    // is not playing, else to the first of the pool (cutting its sound), and plays from its start. Throws
    // std::runtime_error naming sourcePool when the pool holds no live channel.
    void PlayEffect(Engine::AudioClip* clip, bool interrupts);
    void PauseAllOthers();
    // Every effect channel's mute flag, then the button-click channel's.
    void MuteEffect(bool flag);
    // The button-click channel's clip from its start.
    static void PlayBtnSound();
};
