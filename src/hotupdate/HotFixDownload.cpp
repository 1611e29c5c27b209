// The transfer steps: companion fetches, verified bundle downloads with one second attempt, the download
// pass and its completion, and the copy of a packaged manifest.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/WebRequest.h"
#include "hotupdate/HotFixManager.h"
#include "hotupdate/HotFixSteps.h"
#include "hotupdate/TestStop.h"
#include "hotupdate/Utils.h"
#include "lua/LuaComponent.h"
#include "shell/GlobalDefine.h"
#include "shell/ILog.h"
#include "shell/IMain.h"

namespace fs = std::filesystem;

namespace {

bool Failed(const Engine::WebRequest& request) {
    return request.isHttpError() || request.isNetworkError();
}

// The facade discards its lines in this build; the engine log keeps the failure visible.
void ReportFailure(const Engine::WebRequest& request) {
    ILog::Error(request.url(), request.error());
    Engine::Debug::LogWarning("hot update: cannot fetch " + request.url() + ": " + request.error());
}

// A fresh hidden name beside `savePath`: what a killed process leaves there is swept by the next run.
std::string StagedPathFor(const std::string& savePath) {
    return Engine::TempPathBeside(savePath).string();
}

void Discard(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// A verified file takes the place of the bundle; the old bundle is only ever replaced, never deleted first.
bool Place(const std::string& staged, const std::string& savePath) {
    std::string error;
    if (Engine::CommitTempFile(staged, savePath, &error)) return true;
    Engine::Debug::LogError("hot update: " + error);
    return false;
}

// The staged file verified and was placed: count it, step the screen (if asked) and forget any failure.
void Verified(const std::string& url, bool showCount) {
    Engine::Debug::Log("CheckFile Success.....");
    ++HotFixManager::m_downLoadCount;
    if (showCount) HotFixManager::Screen("UpdateCheck", static_cast<double>(HotFixManager::m_downLoadCount));
    HotFixManager::_failedDic.erase(url);
}

// Bundles the manifest announces at this size or less are received in memory and verified there, so only
// bytes that match reach the disk, in one write and one rename; larger ones go through a file.
constexpr uint64_t kInMemoryBytes = 256 * 1024;
// What such a transfer may receive at most, whatever the server sends.
constexpr uint64_t kInMemoryCap = 4 * 1024 * 1024;

bool SmallBundle(const XmlClass& entry) {
    const std::string& size = entry.size;
    if (size.empty() || size.size() > 7 || size.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoull(size) <= kInMemoryBytes;
}

// Writes verified bytes to a fresh staged file beside the bundle (flushed to the disk once per pass, before
// promotion); "" when it cannot be written.
std::string Stage(const std::string& savePath, std::span<const uint8_t> bytes) {
    std::string staged = StagedPathFor(savePath);
    std::FILE* file = std::fopen(staged.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    if (file) ok = std::fclose(file) == 0 && ok;
    if (ok) return staged;
    Engine::Debug::LogError("hot update: cannot write " + staged + ": " + std::strerror(error));
    Discard(staged);
    return "";
}

// Verified bytes held in an unnamed file of the bundle's folder until they take its place, which then
// costs one link instead of a temporary name's creation and its rename in a folder of many bundles; a
// process that dies meanwhile leaves nothing behind. It serves only where no bundle is there yet (a link
// never replaces a file) and the file system has unnamed files; elsewhere the staged path is used.
class UnnamedStage {
public:
    UnnamedStage(const std::string& savePath, std::span<const uint8_t> bytes) {
        std::error_code ec;
        if (fs::exists(savePath, ec) || ec) return;
        fs::path folder = fs::path(savePath).parent_path();
        _fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (_fd < 0) return;
        const uint8_t* at = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            ssize_t wrote = ::write(_fd, at, left);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                Close();
                return;
            }
            at += wrote;
            left -= static_cast<size_t>(wrote);
        }
    }
    ~UnnamedStage() { Close(); }
    UnnamedStage(const UnnamedStage&) = delete;
    UnnamedStage& operator=(const UnnamedStage&) = delete;

    bool Ready() const { return _fd >= 0; }
    // Gives the file the bundle's name; false (nothing placed) when the name could not be given.
    bool Place(const std::string& savePath) {
        bool placed = ::linkat(_fd, "", AT_FDCWD, savePath.c_str(), AT_EMPTY_PATH) == 0;
        if (!placed && errno != EEXIST) {
            // Linking the descriptor itself may need a privilege; its name under /proc does not.
            std::string self = "/proc/self/fd/" + std::to_string(_fd);
            placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, savePath.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }
        Close();
        return placed;
    }

private:
    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    int _fd = -1;
};

// One transfer and its check: `verified` once the bytes matched and took the bundle's place, `transferred`
// when an answer arrived at all. The caller waits for it, so the flags outlive it.
Engine::Task TransferAndVerify(std::string url, std::string savePath, XmlClass entry, bool& verified,
                               bool& transferred) {
    verified = transferred = false;
    const bool inMemory = SmallBundle(entry);
    std::string staged = inMemory ? "" : StagedPathFor(savePath);
    Engine::WebRequest request =
        inMemory ? Engine::WebRequest::Get(url) : Engine::WebRequest::GetToFile(url, staged);
    if (inMemory) request.SetMaxBodyBytes(kInMemoryCap);
    co_await request.Send();
    if (Failed(request)) {
        ReportFailure(request);
        co_return;
    }
    transferred = true;
    Engine::Debug::Log("Finished Download...." + url);
    bool matches = false;
    if (inMemory) {
        std::span<const uint8_t> body = request.bytes();
        matches = HotFixManager::CheckBytes(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), entry);
        if (!matches) co_return;
        UnnamedStage unnamed(savePath, body);
        if (unnamed.Ready()) {
            TestStopAt("bundle-verified-" + std::to_string(HotFixManager::m_downLoadCount + 1));
            if (unnamed.Place(savePath)) {
                verified = true;
                TestStopAt("bundle-placed-" + std::to_string(HotFixManager::m_downLoadCount + 1));
                co_return;
            }
        }
        staged = Stage(savePath, body);
        if (staged.empty()) co_return;
    } else {
        matches = HotFixManager::CheckFile(staged, entry);
        if (!matches) Discard(staged);
    }
    if (!matches) co_return;
    TestStopAt("bundle-verified-" + std::to_string(HotFixManager::m_downLoadCount + 1));
    verified = Place(staged, savePath);
    if (verified) TestStopAt("bundle-placed-" + std::to_string(HotFixManager::m_downLoadCount + 1));
}

}  // namespace

Engine::Task HotFixManager::DownFile(std::string url, std::string savePath) {
    Engine::WebRequest request = Engine::WebRequest::GetToFile(url, savePath);
    co_await request.Send();
    if (Failed(request)) ReportFailure(request);
}

Engine::Task HotFixManager::DownFile_New(std::string url, std::string savePath, XmlClass entry) {
    bool verified = false, transferred = false;
    co_await TransferAndVerify(url, savePath, entry, verified, transferred);
    if (verified) {
        Verified(url, true);
        co_return;
    }
    if (transferred) Engine::Debug::Log("CheckFile Failed.....");
    AddFailedFile(url, savePath, entry);
    co_await HotFixSteps::OnMain(DownAgain(url, savePath, entry));
}

Engine::Task HotFixManager::DownAgain(std::string url, std::string savePath, XmlClass entry) {
    Engine::Debug::LogError("二次下载..................................");
    bool verified = false, transferred = false;
    co_await TransferAndVerify(url, savePath, entry, verified, transferred);
    if (verified) {
        Verified(url, isShowDown);
        co_return;
    }
    Engine::Debug::LogError("hot update: " + url +
                            (transferred ? " does not match its manifest entry" : " failed") +
                            " twice; the update stops and " + savePath + " stays as it was");
    Screen("ShowTipsPanel");
    downFailed = true;
}

Engine::Task HotFixManager::DownloadFinished() {
    Engine::Debug::Log("------------------> DownloadFinished");
    if (downFailed) co_return;
    Screen("ResetProgress", 1.0);
    Screen("SetProgressPrecent", 1.0);
    co_await Engine::WaitForEndOfFrame{};
    Engine::Debug::Log("------------------> DownFiles All Success!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    HotFixSteps::PromoteManifests();
    main->AsComponent().StartCoroutine(_luaComponent->LoadStart());
    co_await Engine::NextFrame{};
}

Engine::Task HotFixManager::Copy2LocalXml(XmlType kind) {
    switch (kind) {
        case XmlType::Res:
            Utils::SetCopyState(_packedResXml, _localResXml, false);
            break;
        case XmlType::Lua:
            Utils::SetCopyState(_packedLuaXml, _localLuaXml, false);
            break;
        default:
            co_return;
    }
    co_await HotFixSteps::OnMain(Utils::CopyFile());
}

Engine::Task HotFixSteps::DownloadPass(bool handedOver) {
    if (!handedOver && HotFixManager::IsRunning()) {
        Engine::Debug::Log("hot update: a run is under way; this download pass starts when it ends");
        while (HotFixManager::IsRunning())
            co_await Engine::WaitUntil{[] { return !HotFixManager::IsRunning(); }};
    }
    HotFixBusy busy;
    HotFixManager::_failedDic.clear();
    HotFixManager::m_downLoadCount = 0;
    HotFixManager::Screen("StartCheck", FormatBytes(HotFixManager::updateSize) + ";" +
                                            std::to_string(HotFixManager::changedItemCount) + ";" +
                                            (HotFixManager::isShowDown ? "true" : "false"));
    HotFixManager::Screen("UpdateCheck", 0.0, true);

    struct Pass {
        const char* folder;  // below the bundle root, on the device and on the server alike
        const std::vector<std::string>& names;
        const XmlMap& entries;
        std::string suffix;
    };
    const Pass passes[] = {
        {"", HotFixManager::KeyList_lua, HotFixManager::listNew_lua, GlobalDefine::ABSuffix()},
        {"Bundles/", HotFixManager::KeyList_res, HotFixManager::listNew_res, ""},
    };
    for (const Pass& pass : passes)
        for (const std::string& name : pass.names) {
            const XmlClass* entry = pass.entries.Find(name);
            if (!entry)
                continue;  // the lists were made from these maps; a later comparison may have emptied them
            std::string local = HotFixManager::_localBundleRoot + pass.folder + name + pass.suffix;
            Utils::CreateDirectory(fs::path(local).parent_path().string());
            std::string url = HotFixManager::_serverBundleRoot + pass.folder + name + pass.suffix;
            if (HotFixManager::downFailed) co_return;
            co_await OnMain(HotFixManager::DownFile_New(url, local, *entry));
        }
    co_await OnMain(HotFixManager::DownloadFinished());
}
