// The chat store's files: role histories, the keys file, creation, deletion and the sweep of killed saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/FileRead.h"
#include "lua/LuaTestSupport.h"
#include "services/SaveChat.h"
#include "support/EndedProcess.h"

namespace fs = std::filesystem;

namespace {

// Runs the chat store against real files in a temporary folder and checks both what it returns and
// what lies on disk. Paths are built from the public fields at each use: a role's history is
// FileName + id + FileType, while the keys file is SavePath + KeysName + FileType. The fixture
// puts the two in separate folders, so a mix-up of the fields shows. A write replaces the whole
// file and adds a line feed, and it also clears temporaries that killed saves of the same file
// left behind.
std::string Read(const fs::path& path) {
    // The marker tells a file that could not be read from an empty one, which gives "".
    return Engine::ReadWholeFile(path.string()).value_or("<missing>");
}

// A store whose keys file and role files both live in a fresh folder.
class SaveChatFiles : public ::testing::Test {
protected:
    void SetUp() override {
        chat.SavePath = (dir.path / "save").string() + "/";
        // FileName carries a folder and a name prefix, so role 5 lands in roles/Chat5.txt.
        chat.FileName = (dir.path / "roles" / "Chat").string();
        // The store makes SavePath's folder by itself but not the one in FileName, so it has to
        // exist before the first role write.
        fs::create_directories(dir.path / "roles");
    }
    fs::path Role(int id) const { return dir.path / "roles" / ("Chat" + std::to_string(id) + ".txt"); }
    // Lists hidden files as well, so a leftover temporary would show; the order is whatever the
    // directory gives.
    std::vector<std::string> Names(const fs::path& folder) const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
    LuaTest::LogCapture log;
    LuaTest::TempDir dir;
    SaveChat chat;
};

}  // namespace

TEST(SaveChat, StartsWithThePersistentFolderAndTheDefaultNames) {
    auto saved = Engine::Application::persistentDataPath();
    // Configure sets all five values together, so the other four are passed back unchanged and
    // only the persistent folder differs. The settings are static, hence the restore at the end.
    Engine::Application::Configure("/data/p", Engine::Application::streamingAssetsPath(),
                                   Engine::Application::dataPath(), Engine::Application::platform(),
                                   Engine::Application::isEditor());
    // Built after Configure, because SavePath takes its initial value from the persistent folder
    // at construction.
    SaveChat chat;
    EXPECT_EQ(chat.SavePath, "/data/p/");
    EXPECT_EQ(chat.GetKeysPath(), "/data/p/Keys.txt");
    EXPECT_EQ(chat.GetOtherPath(), "/data/p/Chat.txt");
    EXPECT_EQ(chat.RolePath(1001), "Chat1001.txt");  // relative: SavePath takes no part
    EXPECT_EQ(chat.RolePath(-7), "Chat-7.txt");
    EXPECT_EQ(chat.emojiText, "");
    EXPECT_EQ(&SaveChat::Instance(), &SaveChat::Instance());
    Engine::Application::Configure(saved, Engine::Application::streamingAssetsPath(),
                                   Engine::Application::dataPath(), Engine::Application::platform(),
                                   Engine::Application::isEditor());
}

TEST(SaveChat, PathsFollowTheFieldsAtEachUse) {
    SaveChat chat;
    chat.SavePath = "s/";
    chat.FileName = "f";
    chat.KeysName = "k";
    chat.FileType = ".log";
    EXPECT_EQ(chat.GetKeysPath(), "s/k.log");
    EXPECT_EQ(chat.GetOtherPath(), "s/f.log");
    EXPECT_EQ(chat.RolePath(3), "f3.log");
}

TEST_F(SaveChatFiles, AWriteReplacesTheWholeHistoryWithTheTextAndALineFeed) {
    chat.WriteTxt(1001, "first text\nwith two lines");
    EXPECT_EQ(chat.ReadTxt(1001), "first text\nwith two lines\n");
    chat.WriteTxt(1001, "x");
    EXPECT_EQ(chat.ReadTxt(1001), "x\n");
    EXPECT_EQ(Read(Role(1001)), "x\n");
    // The explicit length 4 keeps the bytes after the NUL; without it the string would end at "a".
    std::string bytes("a\0b\xff", 4);  // any bytes the scripts hand over come back exactly
    chat.WriteTxt(1001, bytes);
    EXPECT_EQ(chat.ReadTxt(1001), bytes + "\n");
    chat.WriteTxt(1001, "");
    // A history written empty holds one line feed, so it differs from one never written, which
    // reads as "".
    EXPECT_EQ(chat.ReadTxt(1001), "\n");
}

TEST_F(SaveChatFiles, RolesKeepFilesOfTheirOwnAndAnUnwrittenRoleReadsEmpty) {
    chat.WriteTxt(1, "one");
    chat.WriteTxt(2, "two");
    EXPECT_EQ(chat.ReadTxt(1), "one\n");
    EXPECT_EQ(chat.ReadTxt(2), "two\n");
    EXPECT_EQ(chat.ReadTxt(3), "");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(Role(3)));
}

TEST_F(SaveChatFiles, TheKeysFileIsWrittenUnderSavePathButNeverReadBack) {
    chat.WriteKeysTxt("k1;k2");
    EXPECT_EQ(Read(dir.path / "save" / "Keys.txt"), "k1;k2\n");
    // Empty although the file on disk holds "k1;k2\n": callers cannot use this to get the keys
    // back.
    EXPECT_EQ(chat.ReadKeysTxt(), "");
    chat.WriteKeysTxt("k3");
    EXPECT_EQ(Read(dir.path / "save" / "Keys.txt"), "k3\n");
}

TEST_F(SaveChatFiles, RoleFilesFollowFileNameAndNotSavePath) {
    chat.WriteTxt(5, "here");
    EXPECT_TRUE(fs::exists(Role(5)));
    EXPECT_FALSE(fs::exists(dir.path / "save" / "Chat5.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path / "save"));  // the role's CreateFile still makes SavePath
    fs::create_directories(dir.path / "elsewhere");
    // Changing FileName redirects later calls only. The old file is neither moved nor deleted, so
    // role 5 first reads empty and then has a history in each folder.
    chat.FileName = (dir.path / "elsewhere" / "Chat").string();
    EXPECT_EQ(chat.ReadTxt(5), "");
    chat.WriteTxt(5, "there");
    EXPECT_EQ(Read(dir.path / "elsewhere" / "Chat5.txt"), "there\n");
    EXPECT_EQ(Read(Role(5)), "here\n");
}

TEST_F(SaveChatFiles, CreateFileMakesSavePathAndAnEmptyFileButKeepsAnExistingOne) {
    fs::path path = dir.path / "roles" / "x.txt";
    chat.CreateFile(path.string());
    EXPECT_TRUE(fs::is_directory(dir.path / "save"));
    EXPECT_EQ(Read(path), "");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // CreateFile looks at the file.
    std::ofstream(path) << "kept";
    chat.CreateFile(path.string());
    EXPECT_EQ(Read(path), "kept");
}

TEST_F(SaveChatFiles, DeleteTxtRemovesTheFileWithALogLineAndIgnoresAMissingOne) {
    // Deleting before anything was written neither throws nor logs; the line appears only when a
    // file was really removed.
    chat.DeleteTxt(9);
    EXPECT_EQ(log.Count("删除本地聊天文件"), 0);
    chat.WriteTxt(9, "gone soon");
    chat.DeleteTxt(9);
    EXPECT_FALSE(fs::exists(Role(9)));
    EXPECT_EQ(log.Count("删除本地聊天文件"), 1);
    EXPECT_EQ(chat.ReadTxt(9), "");
}

// File-system failures are not swallowed: each call throws, and nothing is written.
TEST_F(SaveChatFiles, FileSystemFailuresAreThrown) {
    std::ofstream(dir.path / "plain") << "a file";
    // Each case sets up its own store, and `call` is the one operation expected to throw.
    struct Case {
        const char* what;
        std::string savePath, fileName;
        std::function<void(SaveChat&)> call;
    };
    std::string roles = (dir.path / "roles" / "Chat").string();
    // "plain" is a regular file, so no folder can be made beneath it and creating SavePath fails.
    std::string underFile = (dir.path / "plain" / "sub").string() + "/";
    std::vector<Case> cases = {
        {"role folder missing", chat.SavePath, (dir.path / "none" / "Chat").string(),
         [](SaveChat& c) { c.WriteTxt(1, "t"); }},
        {"SavePath below a file (write)", underFile, roles, [](SaveChat& c) { c.WriteTxt(1, "t"); }},
        {"SavePath below a file (keys)", underFile, roles, [](SaveChat& c) { c.WriteKeysTxt("t"); }},
        {"history is a folder (read)", chat.SavePath, (dir.path / "roles").string(),
         [&](SaveChat& c) {
             // FileName is ".../roles" here, so role 7's history is ".../roles7.txt"; a folder of
             // that name exists but cannot be read as a file.
             fs::create_directories(dir.path / "roles7.txt");
             c.ReadTxt(7);
         }},
        {"history is a folder (write)", chat.SavePath, (dir.path / "roles").string(),
         [&](SaveChat& c) {
             fs::create_directories(dir.path / "roles8.txt");
             c.WriteTxt(8, "t");
         }},
    };
    for (auto& c : cases) {
        SaveChat store;
        store.SavePath = c.savePath;
        store.FileName = c.fileName;
        EXPECT_THROW(c.call(store), std::runtime_error) << c.what;
    }
    // The failed write must not have made the missing role folder on its way.
    EXPECT_FALSE(fs::exists(dir.path / "none"));
    EXPECT_EQ(Read(dir.path / "plain"), "a file");
}

TEST_F(SaveChatFiles, AnUnreadableHistoryIsAnErrorNotAnEmptyText) {
    // Permission bits do not stop root, so the read below would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    chat.WriteTxt(4, "secret");
    ::chmod(Role(4).c_str(), 0);
    // Returning "" here would look like a role without history, and a caller could then overwrite
    // the real one.
    EXPECT_THROW(chat.ReadTxt(4), std::runtime_error);
    ::chmod(Role(4).c_str(), 0644);
}

// A save killed before its rename leaves its temporary file; the next save of that file removes it,
// and leaves those of other files and of writers still running.
TEST_F(SaveChatFiles, TheNextSaveRemovesTemporariesOfKilledSaves) {
    chat.WriteTxt(1, "old");
    chat.WriteKeysTxt("old keys");
    // Temporaries are named "." + file name + ".tmp-" + process id + "-" + number. The id decides
    // whether the writer may still be alive, so an ended process's id marks a file as abandoned.
    std::string dead = std::to_string(TestSupport::EndedProcessId());
    fs::path roles = dir.path / "roles", save = dir.path / "save";
    std::vector<fs::path> killed = {roles / (".Chat1.txt.tmp-" + dead + "-1"),
                                    roles / (".Chat1.txt.tmp-" + dead + "-2"),
                                    save / (".Keys.txt.tmp-" + dead + "-1")};
    // Each one misses a single condition: the first belongs to another role's file, the second to
    // the right file but to the parent process, which is still running.
    std::vector<fs::path> kept = {roles / (".Chat2.txt.tmp-" + dead + "-1"),
                                  roles / (".Chat1.txt.tmp-" + std::to_string(::getppid()) + "-1")};
    for (auto& p : killed) std::ofstream(p) << "half a sa";
    for (auto& p : kept) std::ofstream(p) << "half a sa";

    chat.WriteTxt(1, "new");
    EXPECT_FALSE(fs::exists(killed[0]));
    EXPECT_FALSE(fs::exists(killed[1]));
    EXPECT_TRUE(fs::exists(killed[2]));  // the keys file's, until the keys file is saved
    chat.WriteKeysTxt("new keys");
    EXPECT_FALSE(fs::exists(killed[2]));
    for (auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(chat.ReadTxt(1), "new\n");
    EXPECT_EQ(Read(save / "Keys.txt"), "new keys\n");
    // Neither the abandoned temporary nor the one from this save may remain beside the finished
    // file.
    EXPECT_EQ(Names(save), std::vector<std::string>{"Keys.txt"});
}
