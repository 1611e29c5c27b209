// The capture task: read the screen at the end of a frame, encode it a frame later, write it whole into
// "Pictures", ask for the scan of the file written, and remove the task's scene object.
#include "services/CaptureScreenshotMgr.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ScreenReadBack.h"
#include "services/MediaScan.h"
#include "services/ScreenshotNames.h"

namespace fs = std::filesystem;

namespace {

// Only runs the capture's task.
class MonoStub : public Engine::Component {
public:
    std::string TypeName() const override { return "MonoStub"; }
};

// Writes the PNG into the pictures folder (made when missing) and returns the file written.
fs::path WritePicture(const std::vector<uint8_t>& png, const std::string& root, const std::string& name,
                      bool automatic) {
    fs::path folder = ScreenshotNames::PicturesFolder(root);
    std::error_code ec;
    fs::create_directory(folder, ec);  // the root itself must be there: only "Pictures" is made
    if (ec) throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    // Main thread only: no other capture of this process writes between the look and the rename.
    std::string chosen = automatic
                             ? ScreenshotNames::FreeName(folder, name,
                                                         [](const fs::path& p) {
                                                             std::error_code e;
                                                             return fs::exists(fs::symlink_status(p, e));
                                                         })
                             : name;
    fs::path target = folder / chosen;
    Engine::RemoveLeftoverTempFiles(target);
    std::string error;
    if (!Engine::WriteFileAtomically(
            target, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
        throw std::runtime_error("cannot write " + target.string() + ": " + error);
    return target;
}

}  // namespace

std::unique_ptr<CaptureScreenshotMgr> CaptureScreenshotMgr::_instance;

CaptureScreenshotMgr::CaptureScreenshotMgr() : _clock(LocalNow) {}

CaptureScreenshotMgr& CaptureScreenshotMgr::Instance() {
    if (!_instance) _instance = std::make_unique<CaptureScreenshotMgr>();
    return *_instance;
}

std::tm CaptureScreenshotMgr::LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void CaptureScreenshotMgr::CaptureScreenshot(const std::string& name) {
    bool automatic = name.empty();
    if (!automatic) {
        if (auto why = ScreenshotNames::CheckFileName(name))
            throw std::invalid_argument("CaptureScreenshot: refused name \"" + name + "\": " + *why);
    }
    std::string fileName = automatic ? ScreenshotNames::AutomaticName(_clock()) : name;
    Engine::GameObject& holder = Engine::GameObject::Create("CaptureScreenshot");
    holder.DontDestroyOnLoad();  // a scene load meanwhile does not end the capture
    MonoStub& stub = holder.AddComponent<MonoStub>();
    stub.StartCoroutine(Capture(Engine::Ref<Engine::GameObject>(holder), std::move(fileName), automatic));
}

Engine::Task CaptureScreenshotMgr::Capture(Engine::Ref<Engine::GameObject> holder, std::string name,
                                           bool automatic) {
    std::string failure;
    try {
        co_await Engine::WaitForEndOfFrame{};  // after everything has been drawn
        Engine::RgbImage picture = Engine::ScreenReadBack::ReadScreen();
        co_await Engine::NextFrame{};
        std::vector<uint8_t> png = Engine::ScreenReadBack::EncodePng(picture);
        const std::string& persistent = Engine::Application::persistentDataPath();
        auto root = ScreenshotNames::StorageRoot(persistent);
        if (!root)
            throw std::runtime_error("the persistent data folder " + persistent + " is not under Android");
        fs::path written = WritePicture(png, *root, name, automatic);
        Engine::Debug::Log("图片保存地址" + *root);
        RequestMediaScan(written.string());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (Engine::GameObject* object = holder.get()) Engine::Object::Destroy(object);
    if (!failure.empty()) throw std::runtime_error("CaptureScreenshot: " + failure);
}
