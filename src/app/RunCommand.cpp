// The run subcommand's flags and the start of a device session on the desktop.
#include "app/RunCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Commands.h"
#include "app/Components.h"
#include "app/ScriptApi.h"
#include "app/host/DeviceEventPlayer.h"
#include "app/host/DeviceEvents.h"
#include "app/host/EmulatedDevice.h"
#include "app/host/SceneClips.h"
#include "app/host/ScenePictures.h"
#include "app/host/SceneRigs.h"
#include "app/host/ScreenHost.h"
#include "app/host/ScriptThread.h"
#include "app/host/SdkAnswers.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FrameLoop.h"
#include "engine/MainThread.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/render/SdlAudioOutput.h"
#include "engine/render/TextMeasure.h"
#include "lua/LuaComponent.h"
#include "shell/BuildSettings.h"

namespace App {
namespace fs = std::filesystem;

namespace {
// The absolute, normal form of a folder's path, without a final separator ("." names the current folder).
fs::path AbsoluteFolder(const std::string& path) {
    // Purely textual apart from reading the working folder: symbolic links are not resolved and
    // the folder need not exist.
    fs::path p = fs::absolute(path).lexically_normal();
    // A trailing separator shows as an empty filename, and parent_path drops it. With /home/u as
    // the working folder, "." becomes /home/u/ and then /home/u. The root folder has no relative
    // part and stays "/".
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return p;
}
}  // namespace

// Checks the inputs first, then sets up process-wide state, then builds the scene inside a block
// whose locals are torn down in reverse order. Failures before the frame loop return 2; afterwards
// the loop's own code is returned, changed only by a failed screenshot.
int RunShell(const RunOptions& o) {
    auto platform = Engine::ParsePlatform(o.platform);
    if (!platform) {
        std::cerr << "vantra run: unknown platform \"" << o.platform << "\"\n";
        return 2;
    }
    if (o.dataDir.empty() || o.streamingDir.empty()) {
        std::cerr << "vantra run: --data and --streaming must name a folder\n";
        return 2;
    }
    // Both files are read before the data folder is created, so a malformed one ends the run
    // without leaving a folder behind. Without the flags the event list is empty and the answers
    // are default-constructed.
    std::vector<DeviceEvent> events;
    SdkAnswers sdkAnswers;
    try {
        BuildSettings::LoadFile(o.settingsFile);
        if (!o.nativeFile.empty()) events = LoadDeviceEvents(o.nativeFile);
        if (!o.sdkFile.empty()) sdkAnswers = SdkAnswers::Load(o.sdkFile);
    } catch (const std::exception& e) {
        std::cerr << "vantra run: " << e.what() << "\n";
        return 2;
    }
    // Follows LoadFile so that the flag has the last word over the URL in the file.
    if (!o.contentUrl.empty()) BuildSettings::SetContentBaseUrl(o.contentUrl);

    std::error_code ec;
    // A folder that already exists is no error here, so ec is tested rather than the returned
    // bool, which is false in that case.
    fs::create_directories(o.dataDir, ec);
    if (ec) {
        std::cerr << "vantra run: cannot create data folder " << o.dataDir << ": " << ec.message() << "\n";
        return 2;
    }
    // Lives outside the scene's block because the device is given a pointer to it and must be
    // destroyed first. It stays closed without --sdk-record, and the device then gets a null
    // pointer.
    std::ofstream sdkRecord;
    if (!o.sdkRecordFile.empty()) {
        // Truncation discards the record of an earlier run as soon as this one gets here, even if
        // the scene then fails to load.
        sdkRecord.open(o.sdkRecordFile, std::ios::binary | std::ios::trunc);
        if (!sdkRecord) {
            std::cerr << "vantra run: cannot write SDK record file " << o.sdkRecordFile << "\n";
            return 2;
        }
    }
    // Has to run on the thread that goes on to load the scene and run the frames; from the command
    // line that is the script thread, not the one that parsed the flags.
    Engine::MainThread::Claim();
    Engine::Debug::SetConsoleEcho(true);
    // A size that does not parse leaves the resolution alone. The flag's validator rejects such
    // text earlier, so this matters to direct callers of RunShell.
    if (auto size = ParseScreenSize(o.screen)) Engine::Screen::SetResolution(size->first, size->second);
    // The application data folder is the one that holds P, also when P is given as a bare name or ".".
    fs::path persistent = AbsoluteFolder(o.dataDir);
    Engine::Application::Configure(persistent.string(), AbsoluteFolder(o.streamingDir).string(),
                                   persistent.parent_path().string(), *platform, o.editor);
    // Component types and the script API must be known before LoadFile below, which creates
    // components by the type names in the scene.
    RegisterAllComponents();
    SetHostScriptApi();
    ConfigureEditorScripts(o.editor, o.scriptsDir);

    int code = 0;
    {
        // Closed after the scene, so every source has stopped before the player goes.
        std::optional<Engine::Render::SdlAudioOutput> audio;
        InstallSceneClipLookup();
        InstallScenePictures();
        InstallSceneRigLookup();
        // Texts offer their measured size to layouts, also in runs that draw nothing.
        Engine::Render::ScopedTextMeasure textMeasure;
        // The native side of the emulated platform, in place before the scene's components start.
        EmulatedDevice device(*platform, std::move(sdkAnswers), sdkRecord.is_open() ? &sdkRecord : nullptr);
        device.Install();
        Engine::World world;
        try {
            Engine::SceneLoader::LoadFile(o.sceneFile);
        } catch (const Engine::SceneError& e) {
            std::cerr << "vantra run: " << e.what() << "\n";
            return 2;
        }
        DeviceEventPlayer player(std::move(events));
        ScreenHost screen(o.window, o.screenshotFile);
        std::string screenError;
        if (!screen.Open(screenError)) {
            std::cerr << "vantra run: " << screenError << "\n";
            return 2;
        }
        // After the window: a window's quit signals stay its own, and the input errors above come first.
        audio.emplace();
        Engine::FrameLoopOptions loop;
        loop.maxFrames = o.frames;
        loop.maxSeconds = o.seconds;
        loop.fps = o.fps;
        // Runs ahead of each frame with one time for both: replayed events go in first, then what
        // the device has due. The hooks capture locals by reference, which is sound because the
        // loop ends inside this block.
        loop.beforeFrame = [&](double time) {
            player.DeliverDue(time);
            device.DeliverDue(time);
        };
        loop.afterFrame = [&] { screen.AfterFrame(); };
        code = Engine::RunFrameLoop(world, loop);
        // Taken while the scene is still whole, before the quit message and the closing of the Lua
        // state. A failure turns 0 into 1, but a non-zero code from the loop is kept.
        if (!screen.WriteScreenshot(screenError)) {
            std::cerr << "vantra run: " << screenError << "\n";
            if (code == 0) code = 1;
        }
        // Goes before Dispose and Save, so components hear of the quit while the Lua state is open
        // and preferences they change in response are still written.
        world.SendQuit();
        // The Lua state refers to scene objects and to the script loader: close it while both exist.
        if (const auto& state = LuaComponent::luaState()) state->Dispose();
        // As a device does when the application quits, the preference store is written out.
        Engine::PlayerPrefs::Save();
    }
    // Follows the block, so messages logged while the scene is destroyed still reach the console.
    Engine::Debug::SetConsoleEcho(false);
    return code;
}

void AddRunCommand(CLI::App& cli, Action& selected) {
    auto options = std::make_shared<RunOptions>();
    // These two defaults are relative to the working folder, unlike the settings and scene paths,
    // which DefaultPath looks up. All four are set before add_option so that the help text shows
    // them.
    options->dataDir = "device/persistent";
    options->streamingDir = "device/streaming";
    options->settingsFile = DefaultPath("config/default.ini");
    options->sceneFile = DefaultPath("demo/scenes/boot.json");
    CLI::App* run = cli.add_subcommand("run", "Create the boot scene and run the shell as a device would");
    run->add_option("--data", options->dataDir, "Persistent data folder P")->capture_default_str();
    run->add_option("--streaming", options->streamingDir, "Streaming assets folder S")->capture_default_str();
    run->add_option("--settings", options->settingsFile, "Channel build settings (INI)")
        ->capture_default_str();
    // In a CLI11 validator an empty string means accepted and other text is the error shown. The
    // check runs on a given value, so the empty default, meaning no override, is not rejected.
    run->add_option("--content-url", options->contentUrl, "Content server base URL (overrides the settings)")
        ->check(CLI::Validator(
            [](std::string& value) {
                return BuildSettings::IsContentBaseUrl(value) ? std::string()
                                                              : "not an http:// or https:// URL: " + value;
            },
            "URL"));
    run->add_option("--scene", options->sceneFile, "Boot scene document (JSON)")->capture_default_str();
    run->add_flag("--editor", options->editor, "Editor mode: no hot update, scripts from --scripts");
    run->add_option("--scripts", options->scriptsDir, "Folder of plain Lua scripts for editor mode");
    run->add_option("--frames", options->frames, "Stop after N frames (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    run->add_option("--seconds", options->seconds, "Stop after S seconds of game time (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    run->add_option("--fps", options->fps, "Frame rate to pace to; 0 runs unthrottled")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // Not checked while parsing: RunShell refuses an unknown name and returns 2.
    run->add_option("--platform", options->platform,
                    "Platform to emulate: Android, iOS, Windows, OSX, Linux, WebGL")
        ->capture_default_str();
    run->add_option("--native", options->nativeFile,
                    "Timed device events to replay: '<seconds> <Object> <Operation> [arg]', '@key Escape', "
                    "'@pointer down|up|move|tap X Y', '@focus true|false', '@pause true|false', '@quit'");
    run->add_option("--sdk", options->sdkFile,
                    "How the emulated device's SDKs answer (JSON: method -> answer or list of answers)");
    run->add_option("--sdk-record", options->sdkRecordFile,
                    "Write one JSON line per native call the emulated device takes");
    run->add_flag("--window", options->window,
                  "Show each frame in a window (closing it quits); headless otherwise");
    run->add_option("--screenshot", options->screenshotFile,
                    "Write a PNG of the last frame when the run ends");
    run->add_option("--screen", options->screen, "Screen size in pixels, WxH")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& value) {
                return ParseScreenSize(value) ? std::string() : "not a size WxH: " + value;
            },
            "WxH"));
    // On a thread of its own whose stack holds any script's recursion (see RunOnScriptThread).
    run->callback([options, &selected] {
        // The inner lambda may borrow options because the outer one holds a share and is still
        // running until RunOnScriptThread hands back the exit code.
        selected = [options] { return RunOnScriptThread([&] { return RunShell(*options); }); };
    });
}

}  // namespace App
