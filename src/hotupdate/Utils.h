// The file toolkit: a copy task that reads through the engine's web request, and existence-tolerant file
// and folder operations. Folder arguments of the tree operations are prefixes ending with "/".
#pragma once

#include <string>

#include "engine/Task.h"

class Utils {
public:
    // What CopyFile copies: a source address the web request reads (a path, file:// or http(s)://), a
    // destination file, and whether source + ".manifest" goes to destination + ".manifest" too.
    static void SetCopyState(std::string source, std::string destination, bool withManifest);
    // The copy described by the copy state as it is when this is called: each source read whole, then
    // written over its destination in one rename. A source that cannot be read yields an empty file. A
    // source or destination of "" copies nothing.
    static Engine::Task CopyFile();

    // Each returns false, after logging the reason, when the file system refuses; a state that already
    // holds (a folder that exists, a file that is gone) is success.
    static bool CreateDirectory(const std::string& path);
    // An empty file unless a file exists there (whose content stays as it is).
    static bool CreateFile(const std::string& path);
    // Without `recursive` only an empty folder goes.
    static bool DeleteDirectory(const std::string& path, bool recursive);
    static bool DeleteFile(const std::string& path);
    // Every file directly in src to dest + its name, overwriting; dest is created first.
    static bool CopyFiles(const std::string& src, const std::string& dest);
    // CopyFiles, then every subfolder S: CopyDirectory(src + S + "/", dest + S + "/").
    static bool CopyDirectory(const std::string& src, const std::string& dest);
    // Deletes, in src and below, every file whose lower-cased full path contains `text`.
    static bool DeleteFilesInDirector(const std::string& src, const std::string& text);
    // CopyDirectory with each file written to dest + prefix + its name + suffix; subfolders whose name
    // contains ".vscode" or ".idea" are left out.
    static bool CopyDirectoryAndReplaceWithPrefixSuffix(const std::string& src, const std::string& dest,
                                                        const std::string& prefix, const std::string& suffix);
    // Writes the files below root, one line each: the path relative to root, without ".meta" files, cut at
    // the last `suffix` when the suffix occurs past its first character.
    static bool WriteCategory(const std::string& root, const std::string& output, const std::string& suffix);

    static std::string _path2Copy;
    static std::string _path2Paste;
    static bool _copyWithManifest;
};
