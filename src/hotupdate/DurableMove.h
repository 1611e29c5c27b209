// Moving a finished file into place so that a crash leaves either the old file or the whole new one.
#pragma once

#include <string>

// Flushes `from` to the disk, renames it over `to` and flushes the folder, so the rename itself lasts.
// On failure `to` is as it was, the reason is in `error` and false is returned.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error);
// Flushes every file of the file system that holds `path` (the bundles of a pass, once, before the
// manifests that name them are promoted).
void FlushFileSystemOf(const std::string& path);
