// The chat store's files: folder creation, whole-file replacement, reads and deletion.
#include "services/SaveChat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"
#include "services/EmojiLoad.h"

namespace fs = std::filesystem;

namespace {
[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason) {
    throw std::runtime_error("SaveChat: cannot " + what + " " + path + ": " + reason);
}

// Whether something is at `path`; a failure to look (a folder that cannot be searched) is thrown.
bool Exists(const std::string& path) {
    std::error_code ec;
    bool there = fs::exists(path, ec);
    if (ec) Fail("look up", path, ec.message());
    return there;
}
}  // namespace

SaveChat::SaveChat() : SavePath(Engine::Application::persistentDataPath() + "/") {}

SaveChat& SaveChat::Instance() {
    static SaveChat instance;
    return instance;
}

void SaveChat::CreateFile(const std::string& path) {
    std::error_code ec;
    if (!SavePath.empty()) {
        fs::create_directories(SavePath, ec);
        if (ec) Fail("create folder", SavePath, ec.message());
    }
    // Created only when nothing is there; an existing file keeps its content.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        Fail("create", path, std::strerror(errno));
    }
}

void SaveChat::Replace(const std::string& path, const std::string& str) {
    // No save of this store is under way (main thread), so every temporary of this file is a killed one's.
    Engine::RemoveLeftoverTempFiles(path);
    std::string text;
    text.reserve(str.size() + 1);
    text.append(str).push_back('\n');
    std::string error;
    if (!Engine::WriteFileAtomically(path, text, &error)) Fail("write", path, error);
}

void SaveChat::WriteKeysTxt(const std::string& str) {
    std::string path = GetKeysPath();
    CreateFile(path);
    Replace(path, str);
}

void SaveChat::WriteTxt(int roleid, const std::string& str) {
    std::string path = RolePath(roleid);
    CreateFile(path);
    Replace(path, str);
}

std::string SaveChat::ReadTxt(int roleid) const {
    std::string path = RolePath(roleid);
    if (!Exists(path)) return "";
    std::optional<std::string> text = Engine::ReadWholeFile(path);
    if (!text) Fail("read", path, "not a readable file");
    return std::move(*text);
}

void SaveChat::DeleteTxt(int roleid) {
    std::string path = RolePath(roleid);
    if (!Exists(path)) return;
    std::error_code ec;
    if (!fs::remove(path, ec) && ec) Fail("delete", path, ec.message());
    Engine::Debug::Log("删除本地聊天文件");
}

Engine::Task SaveChat::LoadTxt() {
    EmojiLoad load;
    co_await load.Wait();
    load.Finish(*this);
}
