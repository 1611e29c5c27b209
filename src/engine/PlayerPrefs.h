// The key-value preference store: ints, floats and strings, kept in P/PlayerPrefs.json.
#pragma once

#include <string>

namespace Engine {

// Read lazily from P (Application::persistentDataPath()) on first use, which also removes the temporary
// files of saves that were killed; changes stay in memory until Save(), which replaces the file whole.
// Keys and strings are any bytes (NUL and invalid UTF-8 included) and read back exactly after a restart. A
// key holds one value of one type: reading it as another type gives the default. Main thread only.
class PlayerPrefs {
public:
    static constexpr const char* FileName = "PlayerPrefs.json";

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Non-finite values cannot be stored (JSON has none): the call logs a warning and changes nothing.
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes unsaved changes to P (temporary file, then rename). False, with a warning logged, when the
    // file cannot be written; the changes then stay unsaved.
    static bool Save();
    // Drops what is in memory, unsaved changes included; the next use reads the file in the current P.
    static void Reload();
    // P/PlayerPrefs.json
    static std::string FilePath();
};

}  // namespace Engine
