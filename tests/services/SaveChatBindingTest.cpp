// SaveChat for scripts: its members, and LoadTxt's task reading the emoji table under StartCoroutine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "lua/binding/Coroutines.h"
#include "services/EmojiLoad.h"
#include "services/SaveChat.h"
#include "services/SaveChatApi.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;
namespace fs = std::filesystem;

namespace {

// Runs short Lua scripts against a fresh state and compares what they see with the C++ store
// behind them. The fixture points the engine's folders into a temporary directory and binds
// SaveChat and the coroutine functions to one component, so a script can hand LoadTxt's task to
// StartCoroutine. Loading finishes over several frames, so those cases step the world until a
// result shows. SaveChat.Instance is one object for the whole process while SaveChat.New() gives a
// separate store, so a case that changes the shared one has to restore it.
const char* const kEmojiTable =
    "id\tkey\tname\tx\ty\tsize\n"
    "1\t[smile]\tsmile\t0\t0\t32\n"
    "\n"
    "2\t[cry]\tcry\t32\t0\t32\n";

// Has no behaviour of its own; it gives coroutines a component to run on, both those started from
// Lua and the engine task.
struct Host : Engine::Component {
    std::string TypeName() const override { return "Host"; }
};

class SaveChatBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // P becomes the persistent folder that SavePath starts from, and S the streaming folder
        // where emoji.txt is looked up.
        Engine::Application::Configure((dir.path / "P").string(), (dir.path / "S").string(),
                                       dir.path.string(), Engine::RuntimePlatform::Android, false);
        fs::create_directories(dir.path / "S");
        host = &Engine::GameObject::Create("Main").AddComponent<Host>();
        state = LuaTest::BoundState({Lua::Api::RegisterSaveChat});
        // Needs both the state and the host, so it comes after the two lines that make them.
        Lua::RegisterCoroutines(state->L(), *host);
        // The path is pasted into a quoted Lua literal, so it must hold no quote or backslash.
        state->DoString("folder = '" + dir.path.string() + "'");
    }
    void TearDown() override {
        // A test may already have disposed and reset the state, which leaves the pointer null
        // here.
        if (state) state->Dispose();
    }
    // Runs frames until `done` holds, for at most 10 s: the read ends on the web request's own thread.
    bool StepUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            // 0.02 is simulated frame time; the sleep below is real time, which the request's
            // thread needs to make progress.
            world.Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks again after the loop, so `done` has to be repeatable and a result arriving with the
        // last frame still counts.
        return done();
    }
    // Members are destroyed in reverse order: the Lua state goes first, then the world, and the
    // folder and log capture outlive both.
    LuaTest::LogCapture log;
    LuaTest::TempDir dir;
    Engine::World world;
    Host* host = nullptr;
    std::shared_ptr<Lua::LuaState> state;
};

}  // namespace

TEST_F(SaveChatBinding, FieldsAndPathsReadAndWriteAsTheClassSays) {
    EXPECT_EQ(Eval(*state, "local c = SaveChat.Instance return c.FileName .. c.KeysName .. c.FileType"),
              "ChatKeys.txt");
    EXPECT_EQ(Eval(*state, "return SaveChat.Instance.SavePath"), (dir.path / "P").string() + "/");
    Eval(*state,
         "local c = SaveChat.Instance c.SavePath = 'a/' c.KeysName = 'K' c.FileName = 'F' "
         "c.FileType = '.t' c.emojiText = 'e'");
    SaveChat& shared = SaveChat::Instance();
    // SavePath + KeysName + FileType, here 'a/' + 'K' + '.t', read from C++ after the script set
    // the fields.
    EXPECT_EQ(shared.GetKeysPath(), "a/K.t");
    EXPECT_EQ(shared.emojiText, "e");
    // The two paths are read as properties, without a call, while LoadEmojiTxt is a method and
    // needs the colon.
    EXPECT_EQ(Eval(*state,
                   "local c = SaveChat.Instance return c.GetKeysPath .. ' ' .. c.GetOtherPath .. ' ' "
                   ".. c:LoadEmojiTxt()"),
              "a/K.t a/F.t e");
    // Another store starts with the initial values, whatever the shared one holds.
    EXPECT_EQ(Eval(*state,
                   "local c = SaveChat.New() return c.FileName .. c.KeysName .. c.FileType .. "
                   "'|' .. c.emojiText .. '|' .. c.SavePath"),
              "ChatKeys.txt||" + (dir.path / "P").string() + "/");
    EXPECT_NE(ErrorOf(*state, "SaveChat.Instance.GetKeysPath = 'x'").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf(*state, "SaveChat.Instance = SaveChat.New()").find("read-only"), std::string::npos);
    // Assigns initial values into the shared store, because it outlives this test and would carry
    // 'a/' and 'K' into later ones.
    shared = SaveChat();
}

TEST_F(SaveChatBinding, ScriptsWriteReadAndDeleteHistoriesAndSeeFileErrors) {
    // Compared inside Lua: the text holds a NUL byte.
    EXPECT_EQ(Eval(*state,
                   "local c = SaveChat.New() c.SavePath = folder .. '/keys/' "
                   "c.FileName = folder .. '/Chat' c:WriteTxt(1001, 'T\\0x') c:WriteKeysTxt('k') "
                   "local r = c:ReadTxt(1001) .. '|' .. c:ReadTxt(1002) .. '|' .. c:ReadKeysTxt() "
                   "c:DeleteTxt(1001) return r .. '|' .. c:ReadTxt(1001) == 'T\\0x\\n|||'"),
              "true");
    EXPECT_EQ(log.Count("删除本地聊天文件"), 1);
    EXPECT_TRUE(fs::exists(dir.path / "keys" / "Keys.txt"));
    // Only SavePath's folder is made on a write, so the missing folder 'none' makes it fail, and
    // pcall turns the C++ error into false plus a message.
    EXPECT_NE(Eval(*state,
                   "local c = SaveChat.New() c.FileName = folder .. '/none/Chat' "
                   "local ok, e = pcall(c.WriteTxt, c, 1, 't') return tostring(ok) .. ' ' .. e")
                  .find("false SaveChat: cannot create"),
              std::string::npos);
    // The colon passes the store as argument 1, so the role id is argument 2.
    EXPECT_NE(ErrorOf(*state, "SaveChat.New():WriteTxt('x', 't')").find("bad argument #2"),
              std::string::npos);
}

TEST_F(SaveChatBinding, LoadTxtGivesATaskThatStartCoroutineRuns) {
    dir.Write("S/emoji.txt", kEmojiTable);
    Eval(*state, "chat = SaveChat.New() before = chat:LoadEmojiTxt() task = chat:LoadTxt()");
    EXPECT_EQ(Eval(*state, "return type(task)"), "function");
    world.Step(0.02);
    EXPECT_EQ(Eval(*state, "return chat.emojiText"), "");  // a task not started does nothing
    Eval(*state, "StartCoroutine(task)");
    ASSERT_TRUE(StepUntil([&] { return Eval(*state, "return chat:LoadEmojiTxt()") != ""; }));
    // The string taken before the load is a value of its own and does not change when the store's
    // text does.
    EXPECT_EQ(Eval(*state, "return before"), "");
    EXPECT_EQ(Eval(*state, "return chat:LoadEmojiTxt()"), kEmojiTable);
    EXPECT_EQ(Eval(*state, "return chat.emojiText"), kEmojiTable);
    EXPECT_EQ(log.Count("Emoji Text Load Finish.........."), 1);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST_F(SaveChatBinding, AMissingTableLogsItsAddressAndKeepsTheText) {
    Eval(*state, "chat = SaveChat.New() chat.emojiText = 'kept' StartCoroutine(chat:LoadTxt())");
    std::string line = (dir.path / "S").string() + "/emoji.txt下载失败";
    ASSERT_TRUE(StepUntil([&] { return log.Count(line) == 1; }));
    // The count matches on text alone, so the severity is checked on the matching line itself.
    for (auto& l : log.lines) {
        if (l.message == line) {
            EXPECT_EQ(l.type, Engine::LogType::Error);
        }
    }
    EXPECT_EQ(Eval(*state, "return chat.emojiText"), "kept");
    EXPECT_EQ(log.Count("Emoji Text Load Finish.........."), 0);
}

TEST_F(SaveChatBinding, TheTaskRefusesToRunOutsideACoroutine) {
    // The first call makes the task and the second runs it directly on the main Lua thread, where
    // it cannot yield.
    EXPECT_NE(ErrorOf(*state, "SaveChat.New():LoadTxt()()").find("inside a coroutine"), std::string::npos);
}

TEST_F(SaveChatBinding, DisposingTheStateEndsALoadQuietly) {
    dir.Write("S/emoji.txt", kEmojiTable);
    Eval(*state, "StartCoroutine(SaveChat.New():LoadTxt())");
    state->Dispose();
    // Drops the fixture's pointer too, so TearDown does not dispose a second time.
    state.reset();
    // Frames after disposal would resume the load if it were still scheduled; none may be left in
    // the task list.
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

// The engine task that Main starts before its first frame.
TEST_F(SaveChatBinding, TheEngineTaskLoadsTheTableIntoItsStore) {
    dir.Write("S/emoji.txt", kEmojiTable);
    EXPECT_EQ(EmojiLoad::Address(), (dir.path / "S").string() + "/emoji.txt");
    SaveChat chat;
    Engine::TaskHandle task = host->StartCoroutine(chat.LoadTxt());
    ASSERT_TRUE(StepUntil([&] { return task.IsDone(); }));
    // Being done does not say how the task ended, so cancellation is ruled out separately.
    EXPECT_FALSE(task.WasCancelled());
    EXPECT_EQ(chat.LoadEmojiTxt(), kEmojiTable);
    EXPECT_EQ(log.Count("Emoji Text Load Finish.........."), 1);
}
