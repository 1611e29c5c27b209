// The file loader: where `require` and the entry file find scripts (bundles, an editor folder, or paths).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace Lua {

// One registered script bundle: the text of an asset by name, or nothing.
class ScriptBundle {
public:
    virtual ~ScriptBundle() = default;
    virtual std::optional<std::string> ReadAsset(const std::string& assetName) = 0;
};

class LuaFileUtils {
public:
    static LuaFileUtils& Instance();

    // Bundle mode: scripts are read only from registered bundles (key -> bundle).
    void SetBundleMode(bool on) { _beZip = on; }
    bool bundleMode() const { return _beZip; }
    // Registers (or replaces) the bundle of a key; a null bundle registers the key with nothing to find.
    // Fails only for an empty key.
    bool AddSearchBundle(const std::string& key, std::unique_ptr<ScriptBundle> bundle);
    bool HasBundle(const std::string& key) const { return _bundles.count(key) != 0; }
    size_t bundleCount() const { return _bundles.size(); }

    // Editor mode: scripts are plain files below `folder` ("Init.lua", "ui/login.lua"); empty turns it off.
    // Editor mode takes precedence over bundle mode.
    void SetEditorFolder(std::string folder) { _editorFolder = std::move(folder); }
    const std::string& editorFolder() const { return _editorFolder; }

    // Folders searched when neither mode is on.
    void AddSearchPath(const std::string& folder);

    // The text of the script requested as `fileName`: a module name with "." turned into "/", or
    // "Init.lua" for the entry file.
    std::optional<std::string> ReadFile(const std::string& fileName) const;

    // Unloads every registered bundle and forgets the registrations and search paths (state dispose).
    void Clear();

    // Puts the loader into the state's package.loaders, after the preload searcher; the file-system
    // searchers are removed, so scripts come only from here.
    void Install(lua_State* L);

    // The lookup rule of bundle mode: key and asset name for a requested file name.
    static std::string KeyOf(const std::string& fileName);
    static std::string AssetNameOf(const std::string& fileName);

private:
    bool _beZip = false;
    std::string _editorFolder;
    std::vector<std::string> _searchPaths;
    std::map<std::string, std::unique_ptr<ScriptBundle>> _bundles;
};

}  // namespace Lua
