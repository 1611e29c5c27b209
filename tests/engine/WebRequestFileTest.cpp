// Web requests of local files: plain paths and file:// URLs, into memory or files, blocking or awaited.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "support/TempDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// Sends web requests for local files in the test's folder `dir` and checks their result, error
// text, body and effect on the disk. A test writes its input with Write, builds a request with Get
// or GetToFile, sends it with SendAndWait and then reads the outcome. The last test awaits Send in
// a coroutine instead, stepping the world until it ends. Read and Listing show what a download
// left on the disk.
class WebRequestFileTest : public TestSupport::TempDirTest {
protected:
    // An unreadable file reads as the empty string, so callers compare with text that is not
    // empty.
    static std::string Read(const fs::path& p) { return ReadWholeFile(p.string()).value_or(""); }
    std::vector<std::string> Listing(const fs::path& folder) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // A directory iterator gives entries in no fixed order; sorting makes the comparison with
        // a list dependable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Has no behaviour; it gives the coroutine a component to run on.
struct Host : Component {
    std::string TypeName() const override { return "Host"; }
};

// Bytes that text-mode or C-string handling would damage.
const std::string kBinary = std::string("line\r\n\0\x01\xff end", 14);
}  // namespace

TEST_F(WebRequestFileTest, ReadsPlainPathsIntoMemory) {
    // Names that need escaping in a URL still read as the file they name.
    for (const std::string name : {"plain.bin", "with space.bin", "hash#and%percent.bin", "über/ça.bin"}) {
        SCOPED_TRACE(name);
        // The name is part of the content, so reading a different file would not match.
        fs::path p = Write(name, kBinary + name);
        WebRequest request = WebRequest::Get(p.string());
        request.SendAndWait();
        ASSERT_TRUE(request.isDone());
        EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
        EXPECT_EQ(request.text(), kBinary + name);
        EXPECT_EQ(request.bytes().size(), kBinary.size() + name.size());
        // No HTTP exchange takes place, so even a success has the code 0.
        EXPECT_EQ(request.responseCode(), 0);
        EXPECT_EQ(request.error(), "");
    }
}

TEST_F(WebRequestFileTest, ReadsFileUrlsAndRelativePaths) {
    fs::path p = Write("data.txt", "from a file url");
    WebRequest byUrl = WebRequest::Get("file://" + p.string());
    byUrl.SendAndWait();
    EXPECT_EQ(byUrl.text(), "from a file url");

    fs::path cwd = fs::current_path();
    // The current folder belongs to the whole process, so it is put back straight after the send,
    // before a check can fail.
    fs::current_path(dir);
    WebRequest relative = WebRequest::Get("data.txt");
    relative.SendAndWait();
    fs::current_path(cwd);
    EXPECT_EQ(relative.text(), "from a file url");
}

TEST_F(WebRequestFileTest, AMissingFileIsANetworkError) {
    for (const std::string& url :
         {(dir / "absent.txt").string(), "file://" + (dir / "absent.txt").string(), std::string()}) {
        SCOPED_TRACE(url);
        WebRequest request = WebRequest::Get(url);
        request.SendAndWait();
        // No server answered, so the failure counts as a network error and not as an HTTP one.
        EXPECT_TRUE(request.isNetworkError());
        EXPECT_FALSE(request.isHttpError());
        EXPECT_NE(request.error(), "");
    }
}

TEST_F(WebRequestFileTest, AFolderIsANetworkErrorNotAnEmptyBody) {
    fs::create_directories(dir / "a folder" / "inside");
    // The path has a plain space and the URL has %20; both must reach the same folder, or the
    // error would be a different one.
    for (const std::string& url : {(dir / "a folder").string(), "file://" + (dir / "a%20folder").string()}) {
        SCOPED_TRACE(url);
        WebRequest request = WebRequest::Get(url);
        request.SendAndWait();
        EXPECT_TRUE(request.isNetworkError());
        EXPECT_NE(request.error().find("is not a file"), std::string::npos) << request.error();
        EXPECT_EQ(request.text(), "");
    }
}

TEST_F(WebRequestFileTest, OutcomeReadsAsEmptyUntilSent) {
    // The file exists, so the empty text below comes from not having sent the request.
    WebRequest request = WebRequest::Get(Write("x.txt", "x"));
    EXPECT_FALSE(request.isDone());
    // InProgress also covers a request that has not been sent.
    EXPECT_EQ(request.result(), WebRequestResult::InProgress);
    EXPECT_FALSE(request.isNetworkError());
    EXPECT_FALSE(request.isHttpError());
    EXPECT_EQ(request.text(), "");
}

TEST_F(WebRequestFileTest, DownloadReplacesTheDestinationWholeAndLeavesNoTemporaryFile) {
    fs::path source = Write("src/data.bin", kBinary);
    fs::path target = dir / "out/deeper/data.bin";  // folders that do not exist yet
    WebRequest first = WebRequest::GetToFile(source.string(), target.string());
    first.SendAndWait();
    ASSERT_EQ(first.result(), WebRequestResult::Success) << first.error();
    EXPECT_EQ(Read(target), kBinary);
    EXPECT_EQ(first.text(), "");  // the body went to the file

    Write("src/data.bin", "second version");
    WebRequest second = WebRequest::GetToFile(source.string(), target.string());
    second.SendAndWait();
    EXPECT_EQ(Read(target), "second version");
    // After two downloads the folder may hold nothing beside the target.
    EXPECT_EQ(Listing(target.parent_path()), (std::vector<std::string>{"data.bin"}));
}

TEST_F(WebRequestFileTest, AFailedDownloadKeepsAnExistingFileAndCreatesNone) {
    fs::path kept = Write("out/kept.bin", "old content");
    // The source is absent, so the target must not be emptied before the source is known to be
    // readable.
    WebRequest overExisting = WebRequest::GetToFile((dir / "absent").string(), kept.string());
    overExisting.SendAndWait();
    EXPECT_TRUE(overExisting.isNetworkError());
    EXPECT_EQ(Read(kept), "old content");

    WebRequest toNew = WebRequest::GetToFile((dir / "absent").string(), (dir / "out/new.bin").string());
    toNew.SendAndWait();
    EXPECT_TRUE(toNew.isNetworkError());
    // Not even an empty new.bin may remain.
    EXPECT_EQ(Listing(dir / "out"), (std::vector<std::string>{"kept.bin"}));
}

TEST_F(WebRequestFileTest, ADestinationThatCannotBeWrittenIsANetworkError) {
    fs::path source = Write("s.txt", "body");
    // A regular file stands where the target's folder would go, so the folder cannot be made.
    Write("blocker", "a file where a folder is needed");
    WebRequest request = WebRequest::GetToFile(source.string(), (dir / "blocker/inside.txt").string());
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_NE(request.error(), "");
}

TEST_F(WebRequestFileTest, AwaitedInsideATask) {
    World world;
    auto& host = GameObject::Create("H").AddComponent<Host>();
    fs::path source = Write("task.txt", "awaited body");
    std::string seen;
    bool finished = false;
    // The lambda captures nothing because its object is gone after this statement, while
    // parameters are kept in the coroutine's frame. The two pointers refer to locals that outlive
    // the loop below.
    host.StartCoroutine([](std::string url, std::string* out, bool* done) -> Task {
        WebRequest request = WebRequest::Get(url);
        // The request is a local of the coroutine, so it stays alive while the task is suspended.
        co_await request.Send();
        *out = request.isDone() ? request.text() : "not done";
        *done = true;
    }(source.string(), &seen, &finished));
    // The limit turns a request that never finishes into a failed check instead of a hang.
    for (int frame = 0; frame < 10000 && !finished; ++frame) world.Step(0.016);
    EXPECT_TRUE(finished);
    EXPECT_EQ(seen, "awaited body");
}
