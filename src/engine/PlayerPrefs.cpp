// Preference values in memory, loaded from and saved to one file in P (format: PlayerPrefsFile).
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <variant>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"
#include "engine/PlayerPrefsFile.h"

namespace Engine {

namespace {
using Value = PlayerPrefsFile::Value;

// Holds the preferences of the whole process in one object behind one mutex. The getters, setters,
// deletes and Save reach it through WithStore, which reads the file on first use; from then on
// reads and changes touch only memory. `dirty` records that memory may differ from the file, and
// Save writes only when it is set. Reload puts the store back to its unloaded state.
struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    PlayerPrefsFile::Values values;
};
Store& S() {
    static Store store;
    return store;
}

// Runs with the store's lock held. `loaded` is set before the early returns, so a missing or
// invalid file counts as loaded and empty and is not looked for again on each access.
void LoadFile(Store& s) {
    s.loaded = true;
    s.dirty = false;
    s.values.clear();
    std::string path = PlayerPrefs::FilePath();
    // The store opens here, before any save of this process: temporary files beside the file are from
    // saves that were killed before their rename.
    if (size_t removed = RemoveLeftoverTempFiles(path))
        Debug::Log("PlayerPrefs: removed " + std::to_string(removed) +
                   " temporary file(s) of unfinished saves");
    // With an error code exists() reports failure instead of throwing; a path that cannot be
    // examined is then treated as having no file.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::optional<std::string> text = ReadWholeFile(path);
    PlayerPrefsFile::Contents contents = text ? PlayerPrefsFile::Read(*text) : PlayerPrefsFile::Contents{};
    if (!contents.valid) {
        Debug::LogWarning("PlayerPrefs: " + path + " is not a preference file; starting with no preferences");
        return;
    }
    for (const std::string& key : contents.skipped)
        Debug::LogWarning("PlayerPrefs: skipping the unreadable value of \"" + key + "\" in " + path);
    s.values = std::move(contents.values);
}

// Runs `fn` on the loaded store under its lock.
template <class Fn>
auto WithStore(Fn&& fn) {
    // The lock is held until `fn` returns and the mutex is not recursive, so `fn` must not call a
    // PlayerPrefs method that locks the store. FilePath takes no lock, which lets LoadFile and
    // Save use it. Results come back by value, so nothing refers into the map after unlocking.
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) LoadFile(s);
    return fn(s);
}

template <class T>
T Get(const std::string& key, T defaultValue) {
    return WithStore([&](Store& s) {
        auto it = s.values.find(key);
        if (it == s.values.end()) return defaultValue;
        // No conversion between types: with the int 3 stored, GetFloat gives its default.
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : defaultValue;
    });
}

// Replaces whatever the key held, its type included, and marks the store dirty even when the value
// is equal.
void Set(const std::string& key, Value value) {
    WithStore([&](Store& s) {
        s.values[key] = std::move(value);
        s.dirty = true;
    });
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    // Built anew on each call, so loading and saving each use the data path current at that
    // moment.
    return (std::filesystem::path(Application::persistentDataPath()) / FileName).string();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Debug::LogWarning("PlayerPrefs: \"" + key + "\" cannot hold a value that is not a finite number");
        return;
    }
    Set(key, value);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    // True for a value of any type, so a getter of another type may still return its default.
    return WithStore([&](Store& s) { return s.values.count(key) != 0; });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    WithStore([&](Store& s) {
        if (s.values.erase(key)) s.dirty = true;
    });
}

void PlayerPrefs::DeleteAll() {
    WithStore([&](Store& s) {
        // Tested before the clear, after which the map would always look empty.
        if (!s.values.empty()) s.dirty = true;
        s.values.clear();
    });
}

bool PlayerPrefs::Save() {
    return WithStore([&](Store& s) {
        if (!s.dirty) return true;
        std::string text = PlayerPrefsFile::Write(s.values);
        std::string error;
        if (!WriteFileAtomically(FilePath(), text, &error)) {
            Debug::LogWarning("PlayerPrefs: cannot save: " + error);
            return false;
        }
        // Cleared only after a successful write, so a failed save can be tried again.
        s.dirty = false;
        return true;
    });
}

void PlayerPrefs::Reload() {
    // Locks directly because WithStore would first load the file of an unloaded store.
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

}  // namespace Engine
