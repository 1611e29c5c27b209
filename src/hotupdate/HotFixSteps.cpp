// Placement and promotion of what a run fetched, the entry-component task host and text helpers.
#include "hotupdate/HotFixSteps.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "hotupdate/DurableMove.h"
#include "hotupdate/HotFixManager.h"
#include "hotupdate/TestStop.h"
#include "shell/IMain.h"

namespace fs = std::filesystem;

namespace HotFixSteps {

Engine::TaskHandle OnMain(Engine::Task task) {
    return HotFixManager::main->AsComponent().StartCoroutine(std::move(task));
}

namespace {
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Moves `fetched` over `current` if this run fetched it; true when it was moved.
bool Promote(const std::string& fetched, const std::string& current) {
    if (!Exists(fetched)) return false;
    std::string error;
    if (MoveIntoPlace(fetched, current, &error)) return true;
    Engine::Debug::LogError("hot update: " + error);
    return false;
}
}  // namespace

void PlaceCompanionFiles() {
    Promote(HotFixManager::_luaManifestNew, HotFixManager::_luaManifest);
    TestStopAt("promote-luamanifest");
    Promote(HotFixManager::_resManifestNew, HotFixManager::_resManifest);
    TestStopAt("promote-resmanifest");
}

void PromoteManifests() {
    TestStopAt("promote-start");
    // The bundles of the pass reach the disk before any file that names them.
    FlushFileSystemOf(HotFixManager::_localBundleRoot);
    TestStopAt("promote-flushed");
    PlaceCompanionFiles();
    // Each manifest is replaced in one rename: the device always has one, old or new.
    const std::pair<const std::string*, const std::string*> manifests[] = {
        {&HotFixManager::_newLuaXml, &HotFixManager::_localLuaXml},
        {&HotFixManager::_newResXml, &HotFixManager::_localResXml},
    };
    const char* steps[] = {"promote-luaconfig", "promote-resconfig"};
    for (size_t i = 0; i < 2; ++i) {
        const auto [fetched, current] = manifests[i];
        bool replaces = Exists(*current);
        if (Promote(*fetched, *current)) {
            if (replaces) Engine::Debug::Log("------------>删除旧XML");
            Engine::Debug::Log("------------>保存服务器的xml 改名");
        }
        TestStopAt(steps[i]);
    }
}

double SizeInBytes(const std::string& name, const std::string& size) {
    bool decimal = !size.empty() && size.find_first_not_of("0123456789") == std::string::npos;
    if (!decimal) {
        Engine::Debug::LogWarning("hot update: the entry \"" + Printable(name) + "\" has the size \"" +
                                  Printable(size) + "\", which is not a decimal number; it counts 0 bytes");
        return 0;
    }
    return std::strtod(size.c_str(), nullptr);
}

std::string FormatBytes(double bytes) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, bytes);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace HotFixSteps
