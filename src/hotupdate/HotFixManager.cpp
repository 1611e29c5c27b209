// Driver construction, the folder layout, a run (companion files, packaged manifests) and the comparison
// that decides which bundles the download pass fetches.
#include "hotupdate/HotFixManager.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "hotupdate/EntryName.h"
#include "hotupdate/HotFixSteps.h"
#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"
#include "hotupdate/Utils.h"
#include "lua/LuaComponent.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/IMain.h"
#include "shell/Provider.h"

namespace fs = std::filesystem;

// Decides what a hot update has to fetch and hands the work on. HotFixStart fetches the server's
// manifests under separate "New" names, fills in missing local ones from the package and awaits
// CheckXmlVersion, which compares both sides and starts either the download pass or the Lua side.
// The state is static and shared with the transfer steps, so runs and passes take turns through
// HotFixBusy. A HotFixManager must be constructed first, because the run dereferences `main` and
// `_luaComponent`.
IMain* HotFixManager::main = nullptr;
std::unique_ptr<LuaComponent> HotFixManager::_luaComponent;
std::string HotFixManager::_platform;
Engine::Ref<Engine::GameObject> HotFixManager::hotFixUI;
int HotFixManager::changedItemCount = 0;
double HotFixManager::updateSize = 0;
int HotFixManager::m_downLoadCount = 0;
bool HotFixManager::isShowDown = true;
// Set when a bundle fails its second attempt; the pass then fetches no further bundle and
// DownloadFinished promotes nothing. InitHotfix clears it for the next run.
bool HotFixManager::downFailed = false;
XmlMap HotFixManager::listOld_lua, HotFixManager::listOld_res;
XmlMap HotFixManager::listNew_lua, HotFixManager::listNew_res;
// Names from the new maps that need fetching. DownloadPass looks each one up again in its map and
// skips those no longer there.
std::vector<std::string> HotFixManager::KeyList_lua, HotFixManager::KeyList_res;
// Keyed by URL: filled after a first failed attempt, erased once the file is verified.
std::map<std::string, FailedFiles> HotFixManager::_failedDic;
std::string HotFixManager::_localLuaXml, HotFixManager::_localResXml;
std::string HotFixManager::_newLuaXml, HotFixManager::_newResXml;
std::string HotFixManager::_packedLuaXml, HotFixManager::_packedResXml;
std::string HotFixManager::_luaManifest, HotFixManager::_luaManifestNew;
std::string HotFixManager::_resManifest, HotFixManager::_resManifestNew;
std::string HotFixManager::_hotfixTexture;
std::string HotFixManager::_localBundleRoot;
std::string HotFixManager::_serverBundleRoot;
std::string HotFixManager::_serverRoot;
int HotFixManager::_busy = 0;

HotFixManager::HotFixManager(IMain& mainclass) {
    GlobalDefine::ABSuffix();  // the first touch derives the content-server URLs from the build values
    main = &mainclass;
    _luaComponent = std::make_unique<LuaComponent>(mainclass);
    // Must be set before InitPaths, which builds `_localBundleRoot` from it.
    _platform = Provider::Platform();
    // Cleared first, so a missing canvas or child leaves null and not the screen of an earlier
    // construction.
    hotFixUI = nullptr;
    if (Engine::GameObject* canvas = Engine::GameObject::Find("HotFixCanvas"))
        if (Engine::Transform* ui = canvas->transform().Find("HotFixUI")) {
            hotFixUI = &ui->gameObject();
            // Stretch the screen over its canvas.
            ui->SetLocalPosition(Engine::Vector3::zero());
            ui->SetLocalScale(Engine::Vector3::one());
            if (auto* rect = ui->gameObject().rectTransform()) {
                rect->SetOffsetMin({0, 0});
                rect->SetOffsetMax({0, 0});
            }
        }
    m_downLoadCount = 0;
    InitPaths();
}

HotFixManager::~HotFixManager() = default;

void HotFixManager::InitPaths() {
    const std::string p = Engine::Application::persistentDataPath();
    const std::string s = Engine::Application::streamingAssetsPath();
    _localLuaXml = p + "/LuaConfig.xml";
    _localResXml = p + "/ResConfig.xml";
    _newLuaXml = p + "/LuaConfigNew.xml";
    _newResXml = p + "/ResConfigNew.xml";
    _packedLuaXml = s + "/LuaConfig.xml";
    _packedResXml = s + "/ResConfig.xml";
    _luaManifest = p + LuaComponent::_luaManifest;
    _luaManifestNew = p + "/AssetBundles/LuaManifestNew.txt";
    _resManifest = p + "/AssetBundles/ResManifest.bin";
    _resManifestNew = p + "/AssetBundles/ResManifestNew.bin";
    _hotfixTexture = p + "/hotfixchannel/" + GlobalDefine::ChannelStr() + "/hotfixtexture.ab";
    _localBundleRoot = p + "/AssetBundles/" + _platform + "/";
    _serverRoot = GlobalDefine::_hotfixServerPath();
    // The server folder is fixed, while the local one follows `_platform`. Both roots end in "/",
    // since DownloadPass appends folder and name directly.
    _serverBundleRoot = _serverRoot + "/AssetBundles/Android/";
}

// Resets the counters and flags of a run, but not the maps, key lists or `updateSize`;
// CheckXmlVersion clears those itself.
void HotFixManager::InitHotfix() {
    _failedDic.clear();
    changedItemCount = 0;
    m_downLoadCount = 0;
    isShowDown = true;
    downFailed = false;
}

// Drops the driver, the screen and the comparison results. The paths keep their values until
// InitPaths writes them again.
void HotFixManager::Reset() {
    main = nullptr;
    _luaComponent.reset();
    _platform.clear();
    hotFixUI = nullptr;
    InitHotfix();
    updateSize = 0;
    for (XmlMap* map : {&listOld_lua, &listOld_res, &listNew_lua, &listNew_res}) map->clear();
    KeyList_lua.clear();
    KeyList_res.clear();
}

// Compares against `abMD5`, the digest of the bundle file itself; `resMD5` serves only to compare
// manifests in CheckXmlVersion.
bool HotFixManager::CheckFile(const std::string& filePath, const XmlClass& entry) {
    std::string digest = IMD5::GetFileMD5(filePath);
    // An unreadable file has no digest; it must not pass against an entry whose digest is empty.
    return !digest.empty() && digest == entry.abMD5;
}

bool HotFixManager::CheckBytes(std::string_view bytes, const XmlClass& entry) {
    return IMD5::GetMD5(bytes) == entry.abMD5;
}

// `optional` marks messages that the screen may leave unhandled; the others require a receiver.
void HotFixManager::Screen(const std::string& operation, const Engine::MessageArg& arg, bool optional) {
    Engine::SendMessage(hotFixUI.get(), operation, arg,
                        optional ? Engine::SendMessageOptions::DontRequireReceiver
                                 : Engine::SendMessageOptions::RequireReceiver);
}

namespace {

// The error_code overload does not throw: a path that cannot be examined counts as absent, and
// HotFixStart then copies the packaged manifest.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

Engine::Task HotFixManager::HotFixStart() {
    if (IsRunning()) {
        Engine::Debug::Log("hot update: a run is under way; this run starts when it ends");
        // Checked and taken in one step, so two waiting runs never both start.
        while (IsRunning()) co_await Engine::WaitUntil{[] { return !IsRunning(); }};
    }
    // A local of the coroutine, so it lives across each co_await until the run returns, including
    // the awaited comparison.
    HotFixBusy busy;
    Screen("UpdateLabelProgress", std::string("游戏初始化"));
    Screen("SetProgressPrecent", 0.0, true);
    // Has to follow the wait: earlier it would clear the counters and `downFailed` of a run still
    // under way.
    InitHotfix();
    Screen("SetProgressPrecent", 0.2, true);
    auto platform = Engine::Application::platform();
    bool windowsPlayer = platform == Engine::RuntimePlatform::WindowsPlayer;
    // In these cases nothing is fetched or compared, and Lua starts at once with what is on the
    // device.
    if (Engine::Application::isEditor() || windowsPlayer || !BuildSettings::GetIsOpenHotFix()) {
        main->AsComponent().StartCoroutine(_luaComponent->LoadStart());
        co_return;
    }

    InitPaths();
    const std::string p = Engine::Application::persistentDataPath();
    // What a killed run was writing when it stopped: never renamed into place, so never read.
    Engine::RemoveLeftoverTempFilesIn(p, false);
    Engine::RemoveLeftoverTempFilesIn(p + "/AssetBundles", true);
    Engine::RemoveLeftoverTempFilesIn(p + "/hotfixchannel", true);
    Utils::CreateDirectory(p + "/AssetBundles");
    Utils::CreateDirectory(p + "/AssetBundles/" + _platform);

    // Each fetched file is removed first: the comparison and the promotion use only what this run fetched.
    const std::pair<double, std::pair<std::string, std::string>> fetches[] = {
        {0.1, {"/AssetBundles/LuaManifest.txt", _luaManifestNew}},
        {0.3, {"/AssetBundles/ResManifest.bin", _resManifestNew}},
        {0.5, {"/LuaConfig.xml", _newLuaXml}},
        {0.7, {"/ResConfig.xml", _newResXml}},
    };
    // A failed fetch does not end the loop, as DownFile only reports it. CheckXmlVersion stops the
    // run later if either new XML map is empty.
    for (const auto& [fraction, fetch] : fetches) {
        Screen("SetProgressPrecent", fraction);
        Utils::DeleteFile(fetch.second);
        co_await HotFixSteps::OnMain(DownFile(_serverRoot + fetch.first, fetch.second));
    }
    Screen("SetProgressPrecent", 0.8);  // the second fetch of the resource manifest here would add nothing
    Screen("SetProgressPrecent", 0.9);
    Screen("SetProgressPrecent", 1.0);
    // Goes straight to its final path with no deletion beforehand, and a failure is only reported.
    co_await HotFixSteps::OnMain(DownFile(
        _serverRoot + "/hotfixchannel/" + GlobalDefine::ChannelStr() + "/hotfixtexture.ab", _hotfixTexture));

    // The copies are awaited one after the other because Copy2LocalXml hands its paths to CopyFile
    // through state kept in Utils, which two copies at once would share.
    if (!Exists(_localLuaXml)) co_await HotFixSteps::OnMain(Copy2LocalXml(XmlType::Lua));
    if (!Exists(_localResXml)) co_await HotFixSteps::OnMain(Copy2LocalXml(XmlType::Res));

    Screen("UpdateLabelProgress", std::string("检查本地资源"));
    Screen("SetProgressPrecent", 0.0, true);
    co_await HotFixSteps::OnMain(CheckXmlVersion());
}

Engine::Task HotFixManager::CheckXmlVersion() {
    KeyList_lua.clear();
    KeyList_res.clear();
    for (XmlMap* map : {&listOld_lua, &listOld_res, &listNew_lua, &listNew_res}) map->clear();
    Screen("SetProgressPrecent", 0.2);
    changedItemCount = 0;
    updateSize = 0;

    if (Exists(_localLuaXml)) listOld_lua = LoadXmlTools::GetXmlInfo(_localLuaXml, XmlType::Lua);
    if (Exists(_localResXml)) listOld_res = LoadXmlTools::GetXmlInfo(_localResXml, XmlType::Res);
    // One empty local map is enough to select every entry of both new maps, not just those of its
    // own kind.
    if (listOld_lua.empty() || listOld_res.empty()) GlobalDefine::SetIsDownAll(true);

    Screen("SetProgressPrecent", 0.4);
    listNew_lua = LoadXmlTools::GetXmlInfo(_newLuaXml, XmlType::Lua);
    listNew_res = LoadXmlTools::GetXmlInfo(_newResXml, XmlType::Res);
    // Without this stop, two empty new maps would look like "nothing to fetch" and the run would
    // go on to place the companion files.
    if (listNew_lua.empty() || listNew_res.empty()) {
        Engine::Debug::LogWarning("hot update: the server's manifests are missing, unreadable or empty");
        Screen("ShowTipsPanel");
        co_return;
    }
    // Names come from the server and become paths on the device: refused before anything is fetched.
    for (const auto& [file, map] :
         {std::pair{&_newLuaXml, &listNew_lua}, std::pair{&_newResXml, &listNew_res}})
        for (const auto& [name, entry] : *map)
            if (auto why = CheckEntryName(name)) {
                // A single bad name refuses both manifests. The name goes through Printable
                // because it may have been refused for its control bytes.
                Engine::Debug::LogError("hot update: " + *file + " names the entry \"" +
                                        HotFixSteps::Printable(name) + "\", which cannot be a file (" + *why +
                                        "); nothing is downloaded");
                Screen("ShowTipsPanel");
                co_return;
            }

    Screen("SetProgressPrecent", 0.6);
    const bool all = GlobalDefine::isDownAll();
    // Selects entries that are new or whose `resMD5` differs, or all of them when `all` is set.
    // With fresh {a:1, b:2} and old {a:1, c:3}, only b is selected; c is not looked at, since the
    // loop walks the fresh map alone.
    auto compare = [&](const XmlMap& fresh, const XmlMap& old, std::vector<std::string>& keys) {
        for (const auto& [name, entry] : fresh) {
            const XmlClass* current = old.Find(name);
            if (!all && current && current->resMD5 == entry.resMD5) continue;
            ++changedItemCount;
            updateSize += HotFixSteps::SizeInBytes(name, entry.size);
            keys.push_back(name);
        }
    };
    // Both calls add to the same count and size, so the totals sent to the screen cover Lua and
    // resource bundles together.
    compare(listNew_lua, listOld_lua, KeyList_lua);
    compare(listNew_res, listOld_res, KeyList_res);
    Screen("SetProgressPrecent", 0.8);

    Screen("SetProgressPrecent", 1.0);
    if (!KeyList_lua.empty() || !KeyList_res.empty()) {
        // 30 changed bundles give false, 31 give true. DownloadPass sends the flag to the screen,
        // and DownAgain uses it to decide whether a verified retry steps the count.
        isShowDown = changedItemCount > 30;
        // `true` skips the pass's wait for a running update: HotFixStart is awaiting this check
        // and still holds its own HotFixBusy.
        main->AsComponent().StartCoroutine(HotFixSteps::DownloadPass(true));
        co_return;
    }
    // Nothing to fetch: the module list and resource table of this run go with the bundles P has.
    HotFixSteps::PlaceCompanionFiles();
    main->AsComponent().StartCoroutine(_luaComponent->LoadStart());
}

// Passes `false`, so the pass waits for any current run to end and then works from the key lists
// as they stand at that point.
Engine::Task HotFixManager::StartCheckFile() {
    return HotFixSteps::DownloadPass(false);
}

// A repeated failure of the same URL replaces its record, so there is at most one per URL.
// DownFile_New calls this before its second attempt.
void HotFixManager::AddFailedFile(const std::string& url, const std::string& savePath,
                                  const XmlClass& entry) {
    _failedDic.insert_or_assign(url, FailedFiles(url, savePath, entry));
}
