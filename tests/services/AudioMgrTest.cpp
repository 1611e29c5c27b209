// AudioMgr on the dummy driver: finding its channels in a scene, choosing effect channels, pausing and
// muting, and its script face (sourcePool as a view or a table, an empty pool's error).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/render/SdlAudioOutput.h"
#include "engine/ui/Button.h"
#include "lua/LuaTestSupport.h"
#include "services/AudioMgr.h"
#include "services/AudioMgrApi.h"
#include "services/SoundButtonExtension.h"
#include "support/WavFile.h"

using Engine::AudioClip;
using Engine::AudioSource;
using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// An AudioMgr object with its two channels and `effects` effect channels E0, E1, ... in its pool.
nlohmann::json AudioScene(int effects, bool withMusic = true, bool withButton = true) {
    // Each child is an object named for its channel with a bare AudioSource: no clip is set, so a
    // freshly loaded channel has none until a test gives it one.
    nlohmann::json children = nlohmann::json::array();
    nlohmann::json pool = nlohmann::json::array();
    auto source = [](const std::string& name) {
        return nlohmann::json{{"name", name}, {"components", {{{"type", "AudioSource"}}}}};
    };
    if (withMusic) children.push_back(source("Music"));
    if (withButton) children.push_back(source("ButtonClicked"));
    for (int i = 0; i < effects; ++i) {
        children.push_back(source("E" + std::to_string(i)));
        // Pool entries are paths from the root object, so channel 1 is written "AudioMgr/E1". With
        // effects = 0 the field is an empty list, not left out.
        pool.push_back("AudioMgr/E" + std::to_string(i));
    }
    return {{"objects",
             {{{"name", "AudioMgr"},
               {"components", {{{"type", "AudioMgr"}, {"fields", {{"sourcePool", pool}}}}}},
               {"children", children}}}}};
}

// Each test gets its own world, audio output and clips. Load builds the scene, PlayOn sets what
// plays beforehand, and States turns the result into text to compare. The Lua state stays null
// here and is filled only by AudioMgrScript.
class AudioMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its driver when audio is initialised, so the variable has to be set before
        // open(). The final 1 replaces a value already in the environment, and the dummy driver
        // needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        output = std::make_unique<Engine::Render::SdlAudioOutput>();
        ASSERT_TRUE(output->open());
        // Scenes name their components by these strings, so the types must be registered before
        // the first scene is added.
        Engine::ComponentRegistry::Register<AudioSource>("AudioSource");
        Engine::ComponentRegistry::Register<AudioMgr>("AudioMgr");
        Engine::ComponentRegistry::Register<SoundButtonExtension>("SoundButtonExtension");
        Engine::ComponentRegistry::Register<Engine::UI::Button>("Button");
        // The two channels are static and outlast a test's scene. Clearing them keeps one test
        // from starting with another's channels, and CallsOnUnsetChannelsDoNothing depends on
        // finding them unset.
        AudioMgr::btnAudioSource = nullptr;
        AudioMgr::musicSource = nullptr;
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the world and the clips that scripts hold
        // still exist while Lua shuts down.
        if (state) state->Dispose();
    }
    // Looks the object up by name, so an earlier "AudioMgr" should be destroyed before loading
    // again.
    AudioMgr& Load(int effects) {
        Engine::SceneLoader::Add(AudioScene(effects));
        return *Engine::GameObject::Find("AudioMgr")->GetComponent<AudioMgr>();
    }
    // The result is dereferenced unchecked: `name` must be a living child of AudioMgr that has an
    // AudioSource.
    AudioSource& Source(const std::string& name) {
        return *Engine::GameObject::Find("AudioMgr/" + name)->GetComponent<AudioSource>();
    }
    // Makes the pool's channels i (by index) play clips of their own.
    void PlayOn(const std::vector<int>& channels) {
        for (int i : channels) {
            AudioSource& s = Source("E" + std::to_string(i));
            // Uses `other`, so in States "old.wav" marks a channel the tested call left its clip,
            // and "new.wav" the one it chose.
            s.SetClip(&other);
            s.Play();
        }
    }
    // A channel never used reads "- still", while a paused one reads "old.wav still" because
    // pausing keeps the clip.
    std::vector<std::string> States(int effects) {
        std::vector<std::string> out;
        for (int i = 0; i < effects; ++i) {
            AudioSource& s = Source("E" + std::to_string(i));
            std::string clip = s.clip() ? s.clip()->name() : "-";
            out.push_back(clip + (s.isPlaying() ? " playing" : " still"));
        }
        return out;
    }
    LuaTest::LogCapture log;
    Engine::World world;
    std::unique_ptr<Engine::Render::SdlAudioOutput> output;
    std::shared_ptr<Lua::LuaState> state;
    // Channels are given the address of these clips, so they are members that last for the whole
    // test body.
    AudioClip clip{"new.wav", AudioTest::WavFile(3.0)};
    AudioClip other{"old.wav", AudioTest::WavFile(3.0)};
};

// The choice of an effect channel: which channels play before, whether the call interrupts, and then each
// channel's clip and whether it plays.
struct ChoiceCase {
    const char* name;
    std::vector<int> playingBefore;
    bool interrupts;
    std::vector<std::string> after;  // per channel: clip name and "playing" or "still"
};

TEST_F(AudioMgrTest, PlayEffectChoosesTheChannel) {
    const std::vector<ChoiceCase> cases = {
        {"first free channel", {}, false, {"new.wav playing", "- still", "- still"}},
        {"third when the first two play",
         {0, 1},
         false,
         {"old.wav playing", "old.wav playing", "new.wav playing"}},
        {"second when only the first plays", {0}, false, {"old.wav playing", "new.wav playing", "- still"}},
        {"all playing: the first is cut off",
         {0, 1, 2},
         false,
         {"new.wav playing", "old.wav playing", "old.wav playing"}},
        {"interrupt: others paused, first chosen",
         {0, 1},
         true,
         {"new.wav playing", "old.wav still", "- still"}},
        {"interrupt with all playing",
         {0, 1, 2},
         true,
         {"new.wav playing", "old.wav still", "old.wav still"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMgr& mgr = Load(3);
        PlayOn(c.playingBefore);
        // With E0 and E1 playing and no interruption, the first free channel is E2. With
        // interruption both are paused first, so E0 is already free and takes the new clip, while
        // E1 is left as "old.wav still".
        mgr.PlayEffect(&clip, c.interrupts);
        EXPECT_EQ(States(3), c.after);
        // Removed at once, so the next round's lookup by name finds the new object, whose channels
        // have no clip.
        Engine::Object::DestroyImmediate(&mgr.gameObject());
    }
}

TEST_F(AudioMgrTest, InterruptedChannelsStayPausedAndAreReusedLater) {
    AudioMgr& mgr = Load(2);
    PlayOn({0, 1});
    // Both channels are paused and E0 takes the clip, which leaves E1 paused with its old one.
    mgr.PlayEffect(&clip, true);
    AudioSource& second = Source("E1");
    EXPECT_FALSE(second.isPlaying());
    // A paused channel counts as free: the next effect takes it with its new clip.
    AudioClip third("third.wav", AudioTest::WavFile(3.0));
    // E0 is still playing, so the search for a free channel goes on to E1.
    mgr.PlayEffect(&third, false);
    EXPECT_EQ(second.clip(), &third);
    EXPECT_TRUE(second.isPlaying());
}

TEST_F(AudioMgrTest, StopMusicPausesAndPlayMusicStartsTheNewClip) {
    AudioMgr& mgr = Load(1);
    AudioSource& music = Source("Music");
    mgr.StopMusic();  // not playing: nothing
    EXPECT_FALSE(music.isPlaying());
    mgr.PlayMusic(&other);
    EXPECT_TRUE(music.isPlaying());
    mgr.StopMusic();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.clip(), &other);  // paused, the clip kept
    // The music is paused with `other` here, so this must switch to the new clip and not resume
    // the old one.
    mgr.PlayMusic(&clip);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip(), &clip);
}

TEST_F(AudioMgrTest, MuteEffectReachesTheButtonAndMuteMusicOnlyTheMusic) {
    AudioMgr& mgr = Load(2);
    mgr.MuteEffect(true);
    EXPECT_TRUE(Source("E0").mute());
    EXPECT_TRUE(Source("E1").mute());
    EXPECT_TRUE(Source("ButtonClicked").mute());
    EXPECT_FALSE(Source("Music").mute());
    // Effects are unmuted before the music is muted, so the checks below show that MuteMusic by
    // itself leaves them alone.
    mgr.MuteEffect(false);
    mgr.MuteMusic(true);
    EXPECT_TRUE(Source("Music").mute());
    EXPECT_FALSE(Source("E0").mute());
    EXPECT_FALSE(Source("ButtonClicked").mute());
    // A muted channel keeps playing silently.
    mgr.PlayMusic(&clip);
    EXPECT_TRUE(Source("Music").isPlaying());
}

TEST_F(AudioMgrTest, ButtonSoundPlaysTheSceneClipAndASoundButtonPlaysIt) {
    Engine::SceneLoader::Add(AudioScene(1));
    AudioSource& button = Source("ButtonClicked");
    button.SetClip(&clip);
    // A static call without an instance: it plays whatever channel the loaded AudioMgr put in
    // btnAudioSource.
    AudioMgr::PlayBtnSound();
    EXPECT_TRUE(button.isPlaying());
    // Stopped so that the last check can succeed only through the button press.
    button.Stop();
    Engine::SceneLoader::Add(nlohmann::json{
        {"objects",
         {{{"name", "OK"}, {"components", {{{"type", "Button"}}, {{"type", "SoundButtonExtension"}}}}}}}});
    Engine::GameObject::Find("OK")->GetComponent<Engine::UI::Button>()->Press();
    EXPECT_TRUE(button.isPlaying());
}

TEST_F(AudioMgrTest, MissingChildIsAnErrorLineAndThatChannelKeepsItsValue) {
    Load(1);
    AudioSource* music = AudioMgr::musicSource.get();
    AudioSource* button = AudioMgr::btnAudioSource.get();
    // Without this, the "kept" check below would also pass if both pointers were null.
    ASSERT_NE(music, nullptr);
    // The second object has a button channel but no music child. Its other name lets it exist
    // beside the first one.
    nlohmann::json second = AudioScene(0, /*withMusic=*/false, /*withButton=*/true);
    second["objects"][0]["name"] = "Second";
    Engine::SceneLoader::Add(second);
    EXPECT_TRUE(log.Contains("no child \"Music\""));
    EXPECT_FALSE(log.Contains("no child \"ButtonClicked\""));
    EXPECT_EQ(AudioMgr::musicSource.get(), music);      // kept
    EXPECT_NE(AudioMgr::btnAudioSource.get(), button);  // the component created last decides
}

TEST_F(AudioMgrTest, CallsOnUnsetChannelsDoNothing) {
    nlohmann::json bare = AudioScene(0, false, false);
    Engine::SceneLoader::Add(bare);
    AudioMgr& mgr = *Engine::GameObject::Find("AudioMgr")->GetComponent<AudioMgr>();
    // The bare scene has no channels at all, and each missing child is reported for itself: the
    // line for "Music" appears once.
    EXPECT_EQ(
        log.Count(
            "AudioMgr on AudioMgr: no child \"Music\" with an AudioSource; that channel stays as it was"),
        1);
    mgr.PlayMusic(&clip);
    mgr.StopMusic();
    mgr.MuteMusic(true);
    mgr.MuteEffect(true);
    AudioMgr::PlayBtnSound();
    // With -1 SDL_mixer counts the playing channels over all of them, so 0 means that none of the
    // calls above started a sound.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioMgrTest, DestroyedPoolChannelIsPassedOver) {
    AudioMgr& mgr = Load(2);
    // The pool still has its entry for E0 although the object is gone, so PlayEffect has to skip
    // it and take E1.
    Engine::Object::DestroyImmediate(&Source("E0").gameObject());
    mgr.PlayEffect(&clip, false);
    EXPECT_EQ(Source("E1").clip(), &clip);
    Engine::Object::DestroyImmediate(&Source("E1").gameObject());
    // Both entries are now dead. The pool is not empty, yet there is no channel to choose, and
    // that throws too.
    EXPECT_THROW(mgr.PlayEffect(&clip, false), std::runtime_error);
}

class AudioMgrScript : public AudioMgrTest {
protected:
    void SetUp() override {
        // Must come first: Load below needs the registered component types and the open output.
        AudioMgrTest::SetUp();
        // Kept in the base class's field, so the base TearDown disposes of it.
        state = LuaTest::BoundState({Lua::Api::RegisterAudioMgr});
        lua_State* L = state->L();
        // Each push leaves one value on the Lua stack and lua_setglobal pops it, so the stack ends
        // as it began.
        Lua::PushObject(L, &Load(3));
        lua_setglobal(L, "mgr");
        Lua::PushObject(L, &clip);
        lua_setglobal(L, "clip");
        Lua::PushObject(L, &Source("E2"));
        lua_setglobal(L, "e2");
    }
};

TEST_F(AudioMgrScript, SourcePoolReadsAsAViewAndTakesAViewOrATable) {
    // The view counts from 0 as the engine's lists do, not from 1 like a Lua table.
    EXPECT_EQ(Eval(*state, "return mgr.sourcePool.Count .. ' ' .. mgr.sourcePool[0].gameObject.name"),
              "3 E0");
    Eval(*state, "mgr.sourcePool = { e2 }");
    EXPECT_EQ(Eval(*state, "return #mgr.sourcePool .. ' ' .. mgr.sourcePool[0].gameObject.name"), "1 E2");
    // The view is taken before the pool is emptied and still yields its one item when assigned
    // back, so it must not turn into a view of the empty list.
    Eval(*state, "local view = mgr.sourcePool; mgr.sourcePool = {}; mgr.sourcePool = view");
    EXPECT_EQ(Eval(*state, "return mgr.sourcePool.Count"), "1");
    // The error counts as Lua does, from 1, so 'x' is item 2.
    EXPECT_NE(ErrorOf(*state, "mgr.sourcePool = { e2, 'x' }").find("sourcePool item 2"), std::string::npos);
    EXPECT_EQ(Eval(*state, "return mgr.sourcePool.Count"), "1");  // a refused list changes nothing
    // E2 is the pool's sole channel by now, so a playing E2 proves that the assigned list is the
    // one PlayEffect uses.
    Eval(*state, "mgr:PlayEffect(clip, false)");
    EXPECT_TRUE(Source("E2").isPlaying());
    EXPECT_EQ(Eval(*state, "return e2.isPlaying and e2.clip == clip"), "true");
}

TEST_F(AudioMgrScript, EmptyPoolMakesPlayEffectALuaErrorNamingIt) {
    Eval(*state, "mgr.sourcePool = {}");
    std::string error = ErrorOf(*state, "mgr:PlayEffect(clip, true)");
    EXPECT_NE(error.find("sourcePool is empty"), std::string::npos) << error;
    EXPECT_EQ(Eval(*state, "return 'still running'"), "still running");
}

TEST_F(AudioMgrScript, ScriptsDriveTheChannels) {
    // PlayEffect takes E0, the first free channel, and PauseAllOthers then pauses it with the clip
    // kept. StopMusic comes last, so the music is both muted and paused at the end.
    Eval(*state,
         "mgr:PlayMusic(clip); mgr:MuteMusic(true); mgr:PlayEffect(clip, false); mgr:PauseAllOthers();"
         "mgr:MuteEffect(true); AudioMgr.PlayBtnSound(); mgr:StopMusic()");
    EXPECT_FALSE(Source("Music").isPlaying());
    EXPECT_TRUE(Source("Music").mute());
    EXPECT_EQ(Source("E0").clip(), &clip);
    EXPECT_FALSE(Source("E0").isPlaying());
    EXPECT_TRUE(Source("ButtonClicked").mute());
    // 0.5 is exact in binary, so it prints as "0.5" even if the volume is held as a float.
    EXPECT_EQ(Eval(*state,
                   "local s = mgr.sourcePool[1]; s.volume = 0.5; s.loop = true; return s.volume .. ' ' .. "
                   "tostring(s.loop)"),
              "0.5 true");
}

}  // namespace
