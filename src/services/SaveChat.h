// The chat store: one history file per role, one keys file, and the emoji table read from the package.
#pragma once

#include <string>

#include "engine/Task.h"

// A plain class with one shared instance; scripts may make others, which start with the same values.
// Main thread only. File-system failures are thrown (std::runtime_error) and reach a calling script as
// Lua errors.
class SaveChat {
public:
    SaveChat();  // SavePath is the persistent data folder at construction, followed by "/"
    // The shared instance, created on first use (without a lock: main thread only).
    static SaveChat& Instance();

    std::string SavePath;  // folder of the keys file
    std::string FileName = "Chat";
    std::string KeysName = "Keys";
    std::string FileType = ".txt";
    std::string emojiText;  // the emoji table's text once loaded

    // Paths formed from the fields at each use.
    std::string GetKeysPath() const { return SavePath + KeysName + FileType; }
    std::string GetOtherPath() const { return SavePath + FileName + FileType; }
    // Used exactly as formed: it does not start with SavePath, so it is relative to the working folder
    // unless FileName carries a folder.
    std::string RolePath(int roleid) const { return FileName + std::to_string(roleid) + FileType; }

    // Creates the folder SavePath when missing, then an empty file at `path` when none is there.
    void CreateFile(const std::string& path);
    // Replace the keys file, or the role's history file, with `str` and one line feed. The file is
    // replaced whole (temporary file beside it, flushed, renamed over it), so a power cut leaves the old
    // text or the new one; temporaries left by saves killed earlier are removed first.
    void WriteKeysTxt(const std::string& str);
    void WriteTxt(int roleid, const std::string& str);
    // The role's history file whole, or "" when there is none.
    std::string ReadTxt(int roleid) const;
    // Always "": the keys file is not read back.
    std::string ReadKeysTxt() const { return ""; }
    // Removes the role's history file when there is one, with a log line.
    void DeleteTxt(int roleid);
    std::string LoadEmojiTxt() const { return emojiText; }

    // Loads the emoji table into emojiText across frames (EmojiLoad). This object must outlive the task.
    Engine::Task LoadTxt();

private:
    void Replace(const std::string& path, const std::string& str);
};
