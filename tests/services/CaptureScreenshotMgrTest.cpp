// The capture task over a stand-in screen: when it reads and writes, where, under which name, whole files,
// its refusals and failures, and the scene object it leaves behind (none).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/Native.h"
#include "engine/ScreenReadBack.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "services/CaptureScreenshotMgr.h"
#include "services/CaptureScreenshotMgrApi.h"
#include "support/CalendarTime.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::At;

// Lists the direct entries by file name without their folder. The set makes the order of the
// directory walk irrelevant. A missing folder throws.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// An Android side with a current activity and the media scanner, writing down each call.
struct ScannerDevice : Engine::Native::AndroidDevice {
    Engine::Native::JavaObjectPtr activity =
        std::make_shared<Engine::Native::JavaObject>(Engine::Native::kPlayerClass);
    std::vector<std::string> calls;

    // Writes each argument with a space before it: the activity, a null and a list holding "p"
    // become " activity null [p;]". An argument of another kind adds nothing.
    std::string Text(const Engine::Native::JavaArgs& args) {
        std::string out;
        for (const auto& a : args) {
            if (std::holds_alternative<std::nullptr_t>(a)) out += " null";
            if (auto* s = std::get_if<std::string>(&a)) out += " \"" + *s + "\"";
            if (auto* list = std::get_if<std::vector<std::string>>(&a)) {
                out += " [";
                for (const auto& s : *list) out += s + ";";
                out += "]";
            }
            // Compares the pointers, not the class names, so another object of the same class is
            // written as "object".
            if (auto* o = std::get_if<Engine::Native::JavaObjectPtr>(&a))
                out += *o == activity ? " activity" : " object";
        }
        return out;
    }
    Engine::Native::JavaObjectPtr GetStaticObject(const std::string& className,
                                                  const std::string& field) override {
        // Answers with the same activity for every class and field; the recorded line is what
        // shows which one was asked for.
        calls.push_back("get " + className + "." + field);
        return activity;
    }
    Engine::Native::JavaObjectPtr NewObject(const std::string& className,
                                            const Engine::Native::JavaArgs& args) override {
        calls.push_back("new " + className + Text(args));
        // The new object knows just its class name, which is enough for Call to record a later
        // method on it.
        return std::make_shared<Engine::Native::JavaObject>(className);
    }
    void Call(const Engine::Native::JavaObject& object, const std::string& method,
              const Engine::Native::JavaArgs& args) override {
        calls.push_back("call " + object.className() + "." + method + Text(args));
    }
    void CallStatic(const std::string& className, const std::string& method,
                    const Engine::Native::JavaArgs& args) override {
        calls.push_back("static " + className + "." + method + Text(args));
    }
};

// Each test drives the frames itself through world.Step: one step after a request the screen is
// read, and a step later the picture is encoded and written. Counters and recorded calls show
// which of these stages were reached.
class CaptureScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Native::SetAndroidDevice(device);
        // The storage root is the part of the persistent path before "Android". Pictures are
        // expected in its "Pictures" folder.
        root = dir.path / "storage" / "emulated" / "0";
        Configure(root / "Android" / "data" / "x" / "files");
        // Only the root is made, so a Pictures folder that appears later was made by the capture.
        fs::create_directories(root);
        // The stand-in screen: the frame it was read in, as one pixel; the "PNG" is the pixels behind a tag.
        Engine::ScreenReadBack::Install({[this] {
                                             ++reads;
                                             readFrame = Engine::Time::frameCount();
                                             // The cast keeps the low eight bits of the frame
                                             // number, which is enough for the few frames a test
                                             // runs.
                                             auto f = static_cast<uint8_t>(readFrame);
                                             return Engine::RgbImage{1, 1, {f, 2, 3}};
                                         },
                                         [this](const Engine::RgbImage& image) {
                                             ++encodes;
                                             // The encoded file is the three pixel bytes followed
                                             // by `payload` times 'x', so 7 bytes by default. The
                                             // size is looked up when encoding runs, so a test can
                                             // still change it after SetUp.
                                             std::vector<uint8_t> png(payload, 'x');
                                             png.insert(png.begin(), image.rgb.begin(), image.rgb.end());
                                             return png;
                                         }});
    }
    void TearDown() override {
        // The installed functions capture this fixture, so they have to be taken out before it is
        // destroyed.
        Engine::ScreenReadBack::Uninstall();
        Engine::Native::SetAndroidDevice(nullptr);
    }
    // Can be called again inside a test to move the persistent folder, as the two tests of
    // unusable paths do.
    void Configure(const fs::path& persistent) {
        Engine::Application::Configure(persistent.string(), (dir.path / "S").string(), dir.path.string(),
                                       Engine::RuntimePlatform::Android, false);
    }
    std::string Read(const fs::path& file) { return Engine::ReadWholeFile(file.string()).value_or("<none>"); }
    fs::path Pictures() const { return root / "Pictures"; }

    LuaTest::LogCapture log;
    LuaTest::TempDir dir;
    Engine::World world;
    fs::path root;
    std::shared_ptr<ScannerDevice> device = std::make_shared<ScannerDevice>();
    CaptureScreenshotMgr mgr;
    int reads = 0, encodes = 0;
    int64_t readFrame = 0;
    size_t payload = 4;
};

TEST_F(CaptureScreenshot, ReadsAtTheEndOfTheNextFrameAndWritesIntoAPicturesFolderItMakesAFrameLater) {
    // The call only starts the task: its scene object exists at once, but nothing is read until a
    // frame runs.
    mgr.CaptureScreenshot("a.png");
    ASSERT_NE(Engine::GameObject::Find("CaptureScreenshot"), nullptr);
    EXPECT_EQ(reads, 0);
    world.Step(0.02);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(readFrame, Engine::Time::frameCount());
    EXPECT_EQ(encodes, 0);  // encoded one frame after the read
    EXPECT_FALSE(fs::exists(Pictures()));
    world.Step(0.02);
    EXPECT_EQ(encodes, 1);
    // The screen was read in frame 1, so the bytes are 1, 2, 3 and four 'x'. The escape \x03 ends
    // before the 'x' because that is no hex digit.
    EXPECT_EQ(Read(Pictures() / "a.png"), std::string("\x01\x02\x03xxxx"));
    EXPECT_EQ(Names(Pictures()), std::set<std::string>{"a.png"});  // no temporary file left
    // The logged address is the storage root with a slash, not the Pictures folder or the file.
    EXPECT_EQ(log.Count("图片保存地址" + root.string() + "/"), 1);
    EXPECT_EQ(device->calls, (std::vector<std::string>{
                                 std::string("get ") + Engine::Native::kPlayerClass + ".currentActivity",
                                 "new android.media.MediaScannerConnection activity null",
                                 "static android.media.MediaScannerConnection.scanFile activity [" +
                                     (Pictures() / "a.png").string() + ";] null null"}))
        << "the scan names the file written";
    EXPECT_EQ(Engine::GameObject::Find("CaptureScreenshot"), nullptr) << "the task's object is removed";
    // Further frames show that a finished task does not read the screen again.
    for (int i = 0; i < 3; ++i) world.Step(0.02);
    EXPECT_EQ(reads, 1);
}

TEST_F(CaptureScreenshot, AGivenNameReplacesItsFileWhileAutomaticNamesCountUp) {
    fs::create_directories(Pictures());
    Engine::WriteFileAtomically(Pictures() / "given.png", "old");
    Engine::WriteFileAtomically(Pictures() / "Screenshot_2024111159.png", "old");
    // Automatic names join the numbers without padding, so 2024-1-11 1:5:9 and 2024-11-1 1:5:9
    // both give 2024111159. The third time repeats the first, and the last gives 202435789.
    std::vector<std::tm> clock = {At(2024, 1, 11, 1, 5, 9), At(2024, 11, 1, 1, 5, 9),
                                  At(2024, 1, 11, 1, 5, 9), At(2024, 3, 5, 7, 8, 9)};
    size_t next = 0;
    // at() throws on a fifth reading, so a clock read too often cannot go unnoticed.
    mgr.SetClock([&] { return clock.at(next++); });
    mgr.CaptureScreenshot("given.png");
    // No request has written its picture when the next is made, yet the names must differ. The
    // plain name is taken by the old file, so these three become _2, _3 and _4.
    for (int i = 0; i < 3; ++i) mgr.CaptureScreenshot();  // all in one frame
    // An empty name counts as none given, so this one takes the fourth clock time.
    mgr.CaptureScreenshot("");
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(next, 4u) << "the clock is read once per automatic name";
    EXPECT_EQ(Names(Pictures()),
              (std::set<std::string>{"given.png", "Screenshot_2024111159.png", "Screenshot_2024111159_2.png",
                                     "Screenshot_2024111159_3.png", "Screenshot_2024111159_4.png",
                                     "Screenshot_202435789.png"}));
    EXPECT_NE(Read(Pictures() / "given.png"), "old");
    EXPECT_EQ(Read(Pictures() / "Screenshot_2024111159.png"), "old") << "an automatic name never replaces";
}

TEST_F(CaptureScreenshot, ANameThatIsNotAPlainFileNameIsRefusedBeforeAnythingStarts) {
    // Covers parent folders, both kinds of slash, an absolute path, the two dot names and a
    // trailing slash.
    for (std::string name : {"../a.png", "a/b.png", "/tmp/a.png", "a\\b.png", ".", "..", "x/"}) {
        EXPECT_THROW(mgr.CaptureScreenshot(name), std::invalid_argument) << name;
    }
    // The exception comes from the call itself, before a task object is made, and the frames below
    // then have nothing to run.
    EXPECT_EQ(Engine::GameObject::Find("CaptureScreenshot"), nullptr);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(fs::exists(Pictures()));
    // Where "../a.png" would have ended up if joined to the Pictures folder.
    EXPECT_FALSE(fs::exists(root / "a.png"));
}

TEST_F(CaptureScreenshot, WithoutAndroidInThePersistentPathNothingIsWrittenAndTheErrorIsLogged) {
    // This path has no "Android" folder, so no storage root can be found in it.
    Configure(dir.path / "home" / "files");
    mgr.CaptureScreenshot("a.png");
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_TRUE(log.Contains("CaptureScreenshot: the persistent data folder")) << log.lines.size();
    EXPECT_FALSE(log.Contains("图片保存地址"));
    EXPECT_TRUE(device->calls.empty()) << "no scan";
    EXPECT_FALSE(fs::exists(root / "Pictures"));
    EXPECT_FALSE(fs::exists(dir.path / "home"));
    EXPECT_EQ(Engine::GameObject::Find("CaptureScreenshot"), nullptr) << "removed after a failure too";
}

TEST_F(CaptureScreenshot, OnlyThePicturesFolderIsMadeNotAMissingStorageRoot) {
    // A storage root can be worked out here, namely "missing", but it does not exist. Creating
    // Pictures alone then fails, whereas creating all parents would have made the root as well.
    Configure(dir.path / "missing" / "Android" / "data" / "x" / "files");
    mgr.CaptureScreenshot("a.png");
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_TRUE(log.Contains("CaptureScreenshot: cannot create")) << log.lines.size();
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    EXPECT_TRUE(device->calls.empty()) << "no scan";
}

TEST_F(CaptureScreenshot, ARunThatCannotReadTheScreenLogsItAndRemovesTheObject) {
    Engine::ScreenReadBack::Uninstall();
    mgr.CaptureScreenshot("a.png");
    // One step is enough: the failure comes at the read, before the frame in which the picture
    // would be encoded.
    world.Step(0.02);
    EXPECT_TRUE(log.Contains("CaptureScreenshot: no screen read-back in this run"));
    EXPECT_FALSE(fs::exists(Pictures()));
    EXPECT_EQ(Engine::GameObject::Find("CaptureScreenshot"), nullptr);
}

TEST_F(CaptureScreenshot, WithoutAnAndroidBridgeThePictureStaysWrittenAndOneWarningSaysWhy) {
    Engine::Native::SetAndroidDevice(nullptr);
    mgr.CaptureScreenshot("a.png");
    world.Step(0.02);
    world.Step(0.02);
    // The picture is written before the scan is asked for, so a failed scan does not cost the
    // file.
    EXPECT_TRUE(fs::exists(Pictures() / "a.png"));
    EXPECT_TRUE(log.Contains("media scan not asked (No Android bridge on this platform"));
    // The missing bridge is handled inside the task, so it ends with a warning and not as a failed
    // task.
    EXPECT_FALSE(log.Contains("Task failed"));
    EXPECT_EQ(Engine::GameObject::Find("CaptureScreenshot"), nullptr);
}

// A reader polling the file while a large picture replaces it sees the old file or the whole new one.
TEST_F(CaptureScreenshot, AReplacedFileIsNeverSeenPartlyWritten) {
    fs::create_directories(Pictures());
    const fs::path target = Pictures() / "big.png";
    Engine::WriteFileAtomically(target, "old");
    // 48 << 20 is 50331648 bytes, large enough for the watcher to look many times during the
    // write. With the three pixel bytes the whole file has 50331651.
    payload = 48u << 20;
    const uintmax_t whole = payload + 3;
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    // Filled by the watcher alone and read here only after join(), so it needs no lock. `stop` and
    // `looks` are atomic because they are shared between threads.
    std::set<uintmax_t> seen;
    std::thread watcher([&] {
        // The deadline ends the watcher even if `stop` is never set.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop && std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            uintmax_t size = fs::file_size(target, ec);
            // A moment without the file, or a failed look, is recorded as size 0, which the check
            // below rejects too.
            seen.insert(ec ? 0 : size);
            ++looks;
        }
    });
    mgr.CaptureScreenshot("big.png");
    world.Step(0.02);
    world.Step(0.02);
    stop = true;
    watcher.join();
    // With hardly any looks the size check would prove nothing, so a minimum is demanded.
    EXPECT_GT(looks.load(), 10);
    EXPECT_EQ(fs::file_size(target), whole);
    for (uintmax_t size : seen) EXPECT_TRUE(size == 3 || size == whole) << "seen " << size << " bytes";
    EXPECT_EQ(Names(Pictures()), std::set<std::string>{"big.png"});
}

TEST_F(CaptureScreenshot, ScriptsReachTheSharedInstanceAndARefusedNameIsALuaError) {
    auto state = LuaTest::BoundState({Lua::Api::RegisterCaptureScreenshotMgr});
    EXPECT_EQ(LuaTest::Eval(*state, "return CaptureScreenshotMgr.Instance == CaptureScreenshotMgr.Instance"),
              "true");
    // The exception thrown for a bad name reaches the script as a Lua error that quotes the name.
    EXPECT_NE(LuaTest::ErrorOf(*state, "CaptureScreenshotMgr.Instance:CaptureScreenshot('../x.png')")
                  .find("refused name \"../x.png\""),
              std::string::npos);
    // Instance can be read but not assigned.
    EXPECT_NE(LuaTest::ErrorOf(*state, "CaptureScreenshotMgr.Instance = nil"), "");
    state->DoString("CaptureScreenshotMgr.Instance:CaptureScreenshot('lua.png')");
    state->DoString("CaptureScreenshotMgr.Instance:CaptureScreenshot()");  // automatic name, left out
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_TRUE(fs::exists(Pictures() / "lua.png"));
    // The shared instance is not the fixture's `mgr` and has no test clock, so the automatic name
    // is not predictable and the files are only counted.
    EXPECT_EQ(Names(Pictures()).size(), 2u);
    state->Dispose();
}

}  // namespace
