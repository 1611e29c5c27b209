// The file toolkit: the copy task through the web request, tolerant create and delete, tree copies, lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "hotupdate/Utils.h"

namespace fs = std::filesystem;

namespace {
// Runs the Utils file functions on real files in a folder made for each test, then compares what
// is on disk with what is expected. The copy task takes its arguments from shared state:
// SetCopyState stores source, destination and the manifest flag, then Utils::CopyFile is started
// as a coroutine and advances as the world is stepped. The state has to be set before the start
// and outlives a test, so TearDown clears it. `Host` is only the component that the coroutine is
// started on. The other functions are called directly and report through their return values.
struct Host : Engine::Component {
    std::string TypeName() const override { return "Host"; }
};

class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart. The
        // string ends in "/" because the tests build paths by plain concatenation, as in dir +
        // "S/a.xml".
        dir = (fs::temp_directory_path() / ("vantra-utils-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string() +
              "/";
        // Clears what an earlier run that ended before TearDown may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Utils::SetCopyState("", "", false);
        fs::remove_all(dir);
    }
    // Creates missing parent folders, so a name such as "S/a.xml" needs no preparation. The stream
    // is a temporary and closes at the end of its statement, so the content is in the file before
    // the path is returned.
    std::string Write(const std::string& name, const std::string& content) {
        fs::path p = dir + name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // An optional without a value never equals "", so comparing the result with "" also proves
    // that the file could be read.
    std::optional<std::string> Read(const std::string& name) { return Engine::ReadWholeFile(dir + name); }
    // Every file below `folder`, relative, sorted.
    std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        // A folder that was never created counts as having no files; the iterator below would
        // throw on it.
        if (!fs::exists(dir + folder)) return names;
        for (auto& e : fs::recursive_directory_iterator(dir + folder))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir + folder).generic_string());
        // Directory iteration has no defined order, and the expected lists are written sorted.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs the copy task to its end in a world, bounded in frames.
    void RunCopy() {
        Engine::World world;
        auto& host = Engine::GameObject::Create("Host").AddComponent<Host>();
        Engine::TaskHandle done = host.StartCoroutine(Utils::CopyFile());
        // At most 2000 frames of 0.016 s, which is 32 s of world time, so a task that never ends
        // fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !done.IsDone(); ++i) world.Step(0.016);
        // A fatal failure here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(done.IsDone());
    }
    std::string dir;
};

// 12 characters of markup, a carriage return, a line feed, a zero byte and 0xff make the 16. The
// length is given because the string would otherwise end at the zero byte.
const std::string kBinary = std::string("<LuaConfig/>\r\n\0\xff", 16);
}  // namespace

TEST_F(UtilsTest, CopyTaskReplacesTheDestinationWithTheSourceBytes) {
    struct Case {
        const char* what;
        std::string source;  // below dir, or a URL built from it
        bool fileUrl;
        bool withManifest;
    };
    const Case cases[] = {{"plain path", "S/LuaConfig.xml", false, false},
                          {"file:// URL", "S/LuaConfig.xml", true, false},
                          {"with its manifest", "S/LuaConfig.xml", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir + "P");
        Write("S/LuaConfig.xml", kBinary);
        // The source's manifest is there in every case, so when it is not copied, the flag is the
        // reason.
        Write("S/LuaConfig.xml.manifest", "manifest bytes");
        // Longer than the 16 new bytes, so a copy that overwrote without truncating would leave a
        // visible tail.
        Write("P/LuaConfig.xml", "an older, longer file that must be replaced whole");
        Write("P/LuaConfig.xml.manifest", "an older, longer manifest that must be replaced whole");
        std::string source = (c.fileUrl ? "file://" : "") + dir + c.source;
        Utils::SetCopyState(source, dir + "P/LuaConfig.xml", c.withManifest);
        RunCopy();
        EXPECT_EQ(Read("P/LuaConfig.xml"), kBinary);
        EXPECT_EQ(
            Read("P/LuaConfig.xml.manifest"),
            c.withManifest ? "manifest bytes" : "an older, longer manifest that must be replaced whole");
        // The exact list also shows that the task leaves no extra files beside the destination.
        EXPECT_EQ(Files("P"), (std::vector<std::string>{"LuaConfig.xml", "LuaConfig.xml.manifest"}));
    }
}

// The destination does not keep "old" when the source is missing: it ends up present and empty.
// With the flag set the same goes for the manifest, which did not exist before.
TEST_F(UtilsTest, CopyTaskFromAMissingSourceLeavesAnEmptyFile) {
    Write("P/ResConfig.xml", "old");
    Utils::SetCopyState(dir + "S/missing.xml", dir + "P/ResConfig.xml", true);
    RunCopy();
    EXPECT_EQ(Read("P/ResConfig.xml"), "");
    EXPECT_EQ(Read("P/ResConfig.xml.manifest"), "");
}

TEST_F(UtilsTest, CopyTaskWithAnEmptySourceOrDestinationDoesNothing) {
    Write("S/a.xml", "a");
    for (auto [source, destination] :
         {std::pair{dir + "S/a.xml", std::string()}, {std::string(), dir + "P/a.xml"}}) {
        Utils::SetCopyState(source, destination, false);
        RunCopy();
        EXPECT_EQ(Files("P"), std::vector<std::string>{});
    }
}

// The state is changed after StartCoroutine but before the first Step. Only a.xml may appear, so
// the task must have taken its arguments at the start and not in its first frame.
TEST_F(UtilsTest, CopyTaskCopiesWhatTheStateSaidWhenItStarted) {
    Write("S/a.xml", "a");
    Write("S/b.xml", "b");
    Engine::World world;
    auto& host = Engine::GameObject::Create("Host").AddComponent<Host>();
    Utils::SetCopyState(dir + "S/a.xml", dir + "P/a.xml", false);
    Engine::TaskHandle done = host.StartCoroutine(Utils::CopyFile());
    Utils::SetCopyState(dir + "S/b.xml", dir + "P/b.xml", false);
    for (int i = 0; i < 2000 && !done.IsDone(); ++i) world.Step(0.016);
    ASSERT_TRUE(done.IsDone());
    EXPECT_EQ(Files("P"), std::vector<std::string>{"a.xml"});
}

TEST_F(UtilsTest, CreateAndDeleteTolerateWhatIsAlreadyThere) {
    Write("f.txt", "content");
    // Creating a file that exists succeeds without truncating it.
    EXPECT_TRUE(Utils::CreateFile(dir + "f.txt"));
    EXPECT_EQ(Read("f.txt"), "content");
    // The missing parent folder is created along with the file.
    EXPECT_TRUE(Utils::CreateFile(dir + "new/g.txt"));
    EXPECT_EQ(Read("new/g.txt"), "");
    EXPECT_FALSE(Utils::CreateFile(dir + "new"));  // a folder is no file

    EXPECT_TRUE(Utils::CreateDirectory(dir + "a/b/c"));
    EXPECT_TRUE(Utils::CreateDirectory(dir + "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir + "a/b/c"));

    EXPECT_TRUE(Utils::DeleteFile(dir + "f.txt"));
    // Deleting what is already gone counts as success, here and for the folder at the end.
    EXPECT_TRUE(Utils::DeleteFile(dir + "f.txt"));
    EXPECT_FALSE(fs::exists(dir + "f.txt"));
    EXPECT_FALSE(Utils::DeleteFile(dir + "a"));  // a folder is no file
    EXPECT_TRUE(fs::exists(dir + "a"));

    Write("a/b/file", "x");
    EXPECT_FALSE(Utils::DeleteDirectory(dir + "a", false));  // not empty
    EXPECT_TRUE(fs::exists(dir + "a/b/file"));
    // Without the recursive flag a folder can still be deleted when it is empty, as `c` is.
    EXPECT_TRUE(Utils::DeleteDirectory(dir + "a/b/c", false));
    EXPECT_TRUE(Utils::DeleteDirectory(dir + "a", true));
    EXPECT_FALSE(fs::exists(dir + "a"));
    EXPECT_TRUE(Utils::DeleteDirectory(dir + "a", true));
}

TEST_F(UtilsTest, TreeCopies) {
    Write("src/top.ab", "1");
    Write("src/ui/main.ab", "2");
    Write("src/ui/deep/x.ab", "3");
    Write("src/.vscode/settings.json", "4");
    Write("src/my.idea.d/y", "5");
    Write("dst/top.ab", "old");

    // Only files directly in the source folder are taken; the subfolders are left out.
    EXPECT_TRUE(Utils::CopyFiles(dir + "src/", dir + "files/"));
    EXPECT_EQ(Files("files"), std::vector<std::string>{"top.ab"});

    // Merges the whole tree into a folder that already exists and replaces files of the same name.
    EXPECT_TRUE(Utils::CopyDirectory(dir + "src/", dir + "dst/"));
    EXPECT_EQ(Files("dst"), (std::vector<std::string>{".vscode/settings.json", "my.idea.d/y", "top.ab",
                                                      "ui/deep/x.ab", "ui/main.ab"}));
    EXPECT_EQ(Read("dst/top.ab"), "1");

    // Only the file's own name is changed, not its folders: ui/main.ab becomes ui/p_main.ab.bytes.
    // Unlike CopyDirectory, this copy leaves out the files under `.vscode` and `my.idea.d`.
    EXPECT_TRUE(Utils::CopyDirectoryAndReplaceWithPrefixSuffix(dir + "src/", dir + "ps/", "p_", ".bytes"));
    EXPECT_EQ(Files("ps"),
              (std::vector<std::string>{"p_top.ab.bytes", "ui/deep/p_x.ab.bytes", "ui/p_main.ab.bytes"}));

    EXPECT_FALSE(Utils::CopyDirectory(dir + "missing/", dir + "none/"));
}

TEST_F(UtilsTest, TreeCopiesDoNotFollowFolderLinks) {
    Write("src/a/f", "1");
    // The link points back to its own ancestor, so a copy that followed it would descend through
    // a/loop/a/loop without end.
    fs::create_directory_symlink(dir + "src", dir + "src/a/loop");
    EXPECT_TRUE(Utils::CopyDirectory(dir + "src/", dir + "dst/"));
    EXPECT_EQ(Files("dst"), std::vector<std::string>{"a/f"});
}

TEST_F(UtilsTest, DeleteFilesInDirectorMatchesTheLowerCasedPath) {
    Write("t/A.MANIFEST", "");
    Write("t/sub/b.manifest", "");
    Write("t/sub/c.ab", "");
    Write("t/Manifests/d.ab", "");  // the folder's name is part of the path
    EXPECT_TRUE(Utils::DeleteFilesInDirector(dir + "t/", "manifest"));
    EXPECT_EQ(Files("t"), std::vector<std::string>{"sub/c.ab"});
    // The text itself is not lower-cased.
    EXPECT_TRUE(Utils::DeleteFilesInDirector(dir + "t/", ".AB"));
    EXPECT_EQ(Files("t"), std::vector<std::string>{"sub/c.ab"});
}

TEST_F(UtilsTest, WriteCategoryListsFilesRelativeToTheRoot) {
    struct Case {
        std::vector<std::string> files;
        std::string suffix;
        std::string expected;
    };
    const Case cases[] = {
        {{"ui/main.ab", "ui/main.ab.meta"}, ".ab", "ui/main\n"},
        // Files of a folder before its subfolders.
        {{"z.ab", "a/y.ab", "b.ab"}, ".ab", "b\nz\na/y\n"},
        // Cut at the last occurrence; a suffix only at the start is not cut.
        {{"x.ab.ab", ".ab"}, ".ab", ".ab\nx.ab\n"},
        {{"plain.txt"}, ".ab", "plain.txt\n"},
        {{"k.ab"}, "", "k.ab\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir + "root");
        for (const std::string& f : c.files) Write("root/" + f, "x");
        // The list must replace an existing file, not append to it.
        Write("out/list.txt", "old content");
        EXPECT_TRUE(Utils::WriteCategory(dir + "root/", dir + "out/list.txt", c.suffix));
        EXPECT_EQ(Read("out/list.txt"), c.expected);
    }
}
