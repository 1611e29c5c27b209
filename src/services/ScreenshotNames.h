// The screenshot's file rules: the time stamp, the automatic name, the pictures folder, and plain names.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ScreenshotNames {

// Year, month, day, hour, minute and second of `t` written one after the other, without separators or
// leading zeros: 5 March 2024 07:08:09 is "202435789".
std::string TimeStamp(const std::tm& t);
// "Screenshot_" + TimeStamp(t) + ".png".
std::string AutomaticName(const std::tm& t);

// Null when `name` is a plain file name: not empty, not "." or "..", no "/", "\" or NUL; else why not.
std::optional<std::string> CheckFileName(std::string_view name);

// The shared storage root: `persistentPath` cut just before its first path component "Android", keeping
// the "/" before it ("/storage/emulated/0/Android/data/x/files" gives "/storage/emulated/0/"). Null when
// no component is "Android" (a build for another platform) or it is the path's first one.
std::optional<std::string> StorageRoot(std::string_view persistentPath);
// The pictures folder under a storage root: root + "Pictures".
std::filesystem::path PicturesFolder(const std::string& root);

// `name` when `folder` holds nothing by it; else the first free of name + "_2", "_3", ... before its
// extension ("Screenshot_1.png" → "Screenshot_1_2.png"). Throws std::runtime_error after 9999 tries.
std::string FreeName(const std::filesystem::path& folder, const std::string& name,
                     const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace ScreenshotNames
