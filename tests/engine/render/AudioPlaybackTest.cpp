// Audio sources on the SDL2_mixer player, on the dummy driver: playing state, pause, mute, channel reuse,
// releases while playing, and how the device is chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/render/SdlAudioOutput.h"
#include "support/WavFile.h"

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::Render::SdlAudioOutput;

namespace {

// Waits up to 5 s for `done`: the dummy driver consumes sound in real time on its own thread.
bool WaitFor(const std::function<bool()>& done) {
    // The steady clock is not moved by changes to the system time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once more, so a condition that came true during the last sleep still counts.
    return done();
}

// Collects log messages other than plain ones while it lives. The callback holds this object's
// address, so the destructor removes it before the list goes.
struct Warnings {
    Warnings() {
        Engine::Debug::SetLogCallback([this](const std::string& m, const std::string&, Engine::LogType type) {
            if (type != Engine::LogType::Log) lines.push_back(m);
        });
    }
    ~Warnings() { Engine::Debug::ClearLogCallback(); }
    std::vector<std::string> lines;
};

// Gives each test an open player on the dummy driver. TearDown closes the player first; the
// members then go in reverse order, the clips before the world and `log` last, so a message logged
// on the way out still finds its list.
class AudioPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::MainThread::Claim();
        // Set before the player is made, since SDL takes the driver's name from the environment
        // when audio starts. The 1 replaces a value that is already there.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        output = std::make_unique<SdlAudioOutput>();
        // A fatal failure in SetUp skips the test body, so no test runs without a player.
        ASSERT_TRUE(output->open());
        ASSERT_EQ(output->driver(), "dummy");
    }
    void TearDown() override { output.reset(); }
    AudioSource& NewSource(const std::string& name) {
        return Engine::GameObject::Create(name).AddComponent<AudioSource>();
    }
    Warnings log;
    Engine::World world;
    std::unique_ptr<SdlAudioOutput> output;
    // Long enough to be still playing when a test checks it, while the 0.05 s clip ends within the
    // wait.
    AudioClip longClip{"long.wav", AudioTest::WavFile(3.0)};
    AudioClip shortClip{"short.wav", AudioTest::WavFile(0.05)};
};

TEST_F(AudioPlayback, PausedSourceIsNotPlayingAndPlayStartsAgain) {
    AudioSource& s = NewSource("a");
    s.SetClip(&longClip);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    s.Pause();
    EXPECT_FALSE(s.isPlaying());  // the mixer itself still counts the paused channel as playing
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AudioPlayback, ShortClipEndsByItselfAndLoopingOneDoesNot) {
    AudioSource& once = NewSource("once");
    AudioSource& looped = NewSource("looped");
    once.SetClip(&shortClip);
    looped.SetClip(&shortClip);
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    EXPECT_TRUE(WaitFor([&] { return !once.isPlaying(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // three times the clip's length
    // Both sources share one clip, so looping has to be kept by the source and not by the clip.
    EXPECT_TRUE(looped.isPlaying());
}

TEST_F(AudioPlayback, MutedSourceKeepsPlaying) {
    AudioSource& s = NewSource("a");
    s.SetClip(&longClip);
    s.Play();
    s.SetMute(true);
    EXPECT_TRUE(s.mute());
    EXPECT_TRUE(s.isPlaying());
    // Clamped to 1, also while muted.
    s.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(s.volume(), 1.0f);
}

TEST_F(AudioPlayback, EndedSourceIsNotFooledByItsChannelPlayingAnotherSound) {
    AudioSource& first = NewSource("first");
    first.SetClip(&shortClip);
    first.Play();
    ASSERT_TRUE(WaitFor([&] { return !first.isPlaying(); }));
    // Every channel is free again, so the next sound takes the first one back.
    AudioSource& second = NewSource("second");
    second.SetClip(&longClip);
    second.Play();
    EXPECT_TRUE(second.isPlaying());
    // Going by the channel number alone, the first source would take the second one's sound for
    // its own.
    EXPECT_FALSE(first.isPlaying());
    first.Pause();  // must not pause the other source's sound
    EXPECT_TRUE(second.isPlaying());
}

TEST_F(AudioPlayback, MoreSourcesThanChannelsAllPlay) {
    std::vector<AudioSource*> sources;
    // SDL2_mixer starts with 8 channels, so 40 sounds at once need the player to add more.
    for (int i = 0; i < 40; ++i) {
        AudioSource& s = NewSource("s" + std::to_string(i));
        s.SetClip(&longClip);
        s.Play();
        sources.push_back(&s);
    }
    for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
    EXPECT_GE(output->channelCount(), 40);
}

TEST_F(AudioPlayback, ClipReleasedWhilePlayingHaltsItsSourcesFirst) {
    // Held by pointer so that the test can release it in the middle of playing.
    auto clip = std::make_unique<AudioClip>("gone.wav", AudioTest::WavFile(3.0));
    AudioSource& a = NewSource("a");
    AudioSource& b = NewSource("b");
    AudioSource& other = NewSource("other");
    a.SetClip(clip.get());
    b.SetClip(clip.get());
    other.SetClip(&longClip);
    a.Play();
    b.Play();
    other.Play();
    ASSERT_NE(clip->pcm(), nullptr);  // the mixer reads these samples in place
    clip.reset();                     // under AddressSanitizer a channel still reading them would fail here
    // Gives the audio thread time to go on mixing after the samples are gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The release also clears the pointer in the source, which would otherwise dangle.
    EXPECT_EQ(a.clip(), nullptr);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());
    EXPECT_TRUE(other.isPlaying());
    a.Play();  // no clip: nothing
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(AudioPlayback, SourceDestroyedWhilePlayingHaltsItsChannel) {
    AudioSource& s = NewSource("a");
    s.SetClip(&longClip);
    s.Play();
    // With -1, Mix_Playing counts the playing channels over the whole mixer.
    ASSERT_EQ(Mix_Playing(-1), 1);
    // The immediate form takes effect before the next line, without a world step.
    Engine::Object::DestroyImmediate(&s.gameObject());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioPlayback, UndecodableClipIsAnErrorLineAndPlaysNothing) {
    AudioClip junk("junk.ogg", "not a sound file");
    AudioSource& s = NewSource("a");
    s.SetClip(&junk);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    // Making, setting and playing the clip log one line between them. It is asserted because the
    // next check reads element 0.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("junk.ogg"), std::string::npos);
}

TEST_F(AudioPlayback, DecodingGivesTheClipItsSamplesAndLength) {
    AudioSource& s = NewSource("a");
    s.SetClip(&longClip);
    s.Play();
    // The samples are there once Play has needed them.
    ASSERT_NE(longClip.pcm(), nullptr);
    EXPECT_NEAR(longClip.pcm()->Seconds(), 3.0, 0.01);
    EXPECT_NEAR(longClip.length(), 3.0, 0.01);
}

TEST_F(AudioPlayback, SceneFieldsNameTheClipFoundWhenFirstNeeded) {
    Engine::ComponentRegistry::Register<AudioSource>("AudioSource");
    std::map<std::string, AudioClip*> assets;  // what the lookup finds; empty while the scene loads
    // The lookup refers to the local map, so it is taken away again at the end of the test.
    AudioSource::SetClipLookup([&](const std::string& name) {
        auto it = assets.find(name);
        return it == assets.end() ? nullptr : it->second;
    });
    Engine::SceneLoader::Add(nlohmann::json::parse(R"({"objects": [
        {"name": "a", "components": [{"type": "AudioSource",
            "fields": {"clip": "long.wav", "mute": true, "volume": 0.25, "loop": true}}]},
        {"name": "b", "components": [{"type": "AudioSource", "fields": {"clip": "missing.wav"}}]}]})"));
    AudioSource& a = *Engine::GameObject::Find("a")->GetComponent<AudioSource>();
    AudioSource& b = *Engine::GameObject::Find("b")->GetComponent<AudioSource>();
    EXPECT_TRUE(a.mute());
    EXPECT_FLOAT_EQ(a.volume(), 0.25f);
    EXPECT_TRUE(a.loop());
    EXPECT_TRUE(log.lines.empty());  // not found yet is no error while loading
    // From here on the name can be found, and Play on `a` picks up the clip.
    assets["long.wav"] = &longClip;
    a.Play();
    EXPECT_EQ(a.clip(), &longClip);
    EXPECT_TRUE(a.isPlaying());
    // Played twice to show that the failed lookup is reported once and not at each Play.
    b.Play();
    b.Play();
    EXPECT_EQ(b.clip(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);  // given up at the first Play, once
    EXPECT_NE(log.lines[0].find("missing.wav"), std::string::npos);
    // Released by the resources, the scene's clip is found anew at the next Play; one a script set is not.
    auto reloaded = std::make_unique<AudioClip>("long.wav", AudioTest::WavFile(3.0));
    assets["long.wav"] = reloaded.get();
    // The lookup could now find the reloaded clip by name, but a null set by a script stays null.
    a.SetClip(nullptr);
    EXPECT_EQ(a.clip(), nullptr);
    AudioSource::SetClipLookup(nullptr);
}

TEST_F(AudioPlayback, SceneClipReleasedIsFoundAnewAtTheNextPlay) {
    Engine::ComponentRegistry::Register<AudioSource>("AudioSource");
    auto first = std::make_unique<AudioClip>("tick.wav", AudioTest::WavFile(3.0));
    AudioClip* current = first.get();
    // Returns whatever `current` points to at the time of the call, so the test can swap clips
    // under one name.
    AudioSource::SetClipLookup([&](const std::string&) { return current; });
    Engine::SceneLoader::Add(nlohmann::json::parse(
        R"({"objects": [{"name": "a", "components": [{"type": "AudioSource", "fields": {"clip": "tick.wav"}}]}]})"));
    AudioSource& a = *Engine::GameObject::Find("a")->GetComponent<AudioSource>();
    a.Play();
    ASSERT_TRUE(a.isPlaying());
    // The same name at another address, so the check on clip() can tell the two copies apart.
    AudioClip second("tick.wav", AudioTest::WavFile(3.0));
    current = &second;
    first.reset();  // the resources let the first copy go while it plays
    EXPECT_FALSE(a.isPlaying());
    // The source still knows the name from the scene, so this Play asks the lookup again and gets
    // the second copy.
    a.Play();
    EXPECT_EQ(a.clip(), &second);
    EXPECT_TRUE(a.isPlaying());
    AudioSource::SetClipLookup(nullptr);
}

TEST_F(AudioPlayback, LengthOfAFileTheCoreCannotReadComesFromTheDecoderWhileOpen) {
    const std::string floatWav = AudioTest::FloatWavFile(1.5);
    // The core's own WAV reader gives no length for this file, so the 1.5 s below must come from
    // the player's decoder.
    ASSERT_FALSE(AudioClip::WavLength(floatWav));
    EXPECT_NEAR(AudioClip("f.wav", floatWav).length(), 1.5, 0.01);
    // Content that neither of them can read has the length 0.
    EXPECT_EQ(AudioClip("junk.ogg", "not a sound file").length(), 0.0);
    output.reset();
    // A new clip object is made here, so it cannot answer with a length found earlier.
    EXPECT_EQ(AudioClip("f.wav", floatWav).length(), 0.0);  // no decoder once the player is closed
}

TEST(AudioDevice, NamedDriverIsUsedSilently) {
    Engine::MainThread::Claim();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Made before the player, so messages from opening the device are caught too.
    Warnings log;
    SdlAudioOutput output;
    EXPECT_TRUE(output.open());
    EXPECT_EQ(output.driver(), "dummy");
    EXPECT_EQ(Engine::AudioOutput::Current(), &output);
    EXPECT_TRUE(log.lines.empty());
}

TEST(AudioDevice, UnknownNamedDriverFallsBackWithOneWarning) {
    Engine::MainThread::Claim();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Warnings log;
    {
        SdlAudioOutput output;
        EXPECT_TRUE(output.open());  // the default device where there is one, else the dummy driver
        EXPECT_FALSE(output.driver().empty());
        EXPECT_NE(output.driver(), "no-such-driver");
        // Asserted, since the next line reads element 0.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("no-such-driver"), std::string::npos);
    }
    // The player went at the end of the block and must no longer be the current output.
    EXPECT_EQ(Engine::AudioOutput::Current(), nullptr);
}

TEST(AudioDevice, SourcesWithoutPlayerKeepStateAndSoundNothing) {
    Engine::MainThread::Claim();
    Engine::World world;
    // Declared after the world, so it is released first, while the source that uses it still
    // exists.
    AudioClip clip("a.wav", AudioTest::WavFile(1.0));
    AudioSource& s = Engine::GameObject::Create("a").AddComponent<AudioSource>();
    s.SetClip(&clip);
    s.SetMute(true);
    s.Play();
    // Playing needs a player; the clip and the mute setting belong to the source and stay as they
    // were set.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.mute());
    EXPECT_EQ(s.clip(), &clip);
}

}  // namespace
