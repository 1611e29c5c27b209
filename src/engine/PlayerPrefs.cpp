// Preference values in memory, loaded from and saved to one JSON file in P.
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"

namespace Engine {

namespace {
using Value = std::variant<int, float, std::string>;

// File layout: {"format": 1, "values": {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}}
constexpr int kFormat = 1;

struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};
Store& S() {
    static Store store;
    return store;
}

std::optional<Value> Parse(const nlohmann::json& cell) {
    if (!cell.is_object() || cell.size() != 1) return std::nullopt;
    auto [type, v] = *cell.items().begin();
    if (type == "int" && v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return Value(static_cast<int>(n));
    }
    if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return Value(static_cast<float>(d));
    }
    if (type == "string" && v.is_string()) return Value(v.get<std::string>());
    return std::nullopt;
}

void LoadFile(Store& s) {
    s.loaded = true;
    s.dirty = false;
    s.values.clear();
    std::string path = PlayerPrefs::FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::optional<std::string> text = ReadWholeFile(path);
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    bool valid = doc.is_object() && doc.contains("format") && doc.at("format") == kFormat &&
                 doc.contains("values") && doc.at("values").is_object();
    if (!valid) {
        Debug::LogWarning("PlayerPrefs: " + path + " is not a preference file; starting with no preferences");
        return;
    }
    for (auto& [key, cell] : doc.at("values").items()) {
        if (auto value = Parse(cell))
            s.values[key] = std::move(*value);
        else
            Debug::LogWarning("PlayerPrefs: skipping the unreadable value of \"" + key + "\" in " + path);
    }
}

// Runs `fn` on the loaded store under its lock.
template <class Fn>
auto WithStore(Fn&& fn) {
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
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : defaultValue;
    });
}

void Set(const std::string& key, Value value) {
    WithStore([&](Store& s) {
        s.values[key] = std::move(value);
        s.dirty = true;
    });
}

nlohmann::json ToJson(const Store& s) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : s.values) {
        if (auto* i = std::get_if<int>(&value))
            values[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value))
            values[key] = {{"float", *f}};
        else
            values[key] = {{"string", std::get<std::string>(value)}};
    }
    return {{"format", kFormat}, {"values", std::move(values)}};
}
}  // namespace

std::string PlayerPrefs::FilePath() {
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
    return WithStore([&](Store& s) { return s.values.count(key) != 0; });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    WithStore([&](Store& s) {
        if (s.values.erase(key)) s.dirty = true;
    });
}

void PlayerPrefs::DeleteAll() {
    WithStore([&](Store& s) {
        if (!s.values.empty()) s.dirty = true;
        s.values.clear();
    });
}

bool PlayerPrefs::Save() {
    return WithStore([&](Store& s) {
        if (!s.dirty) return true;
        // Keys are UTF-8 in JSON; a key or text that is not is written with replacement characters.
        std::string text = ToJson(s).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::string error;
        if (!WriteFileAtomically(FilePath(), text, &error)) {
            Debug::LogWarning("PlayerPrefs: cannot save: " + error);
            return false;
        }
        s.dirty = false;
        return true;
    });
}

void PlayerPrefs::Reload() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

}  // namespace Engine
