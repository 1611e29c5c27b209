// The hot-update driver: its static state, the device folder layout, and the tasks of a run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "hotupdate/FailedFiles.h"
#include "hotupdate/XmlClass.h"

class IMain;
class LuaComponent;

class HotFixManager {
public:
    explicit HotFixManager(IMain& mainclass);
    ~HotFixManager();

    // Resets one run: the failed-file registry, the counters and flags.
    static void InitHotfix();
    // The task of a whole run. A run started while another is in flight waits until that one has ended.
    static Engine::Task HotFixStart();
    // The comparison of the server's manifests with the device's; hands over to the download pass.
    static Engine::Task CheckXmlVersion();
    // The download pass over the key lists of the last comparison (the screen's confirmation button).
    static Engine::Task StartCheckFile();
    // Whether the file's MD5 is exactly the entry's AssetBundleMD5 (case counts); false for a file that
    // cannot be read.
    static bool CheckFile(const std::string& filePath, const XmlClass& entry);
    // The same check of bytes received in memory, before they become the file.
    static bool CheckBytes(std::string_view bytes, const XmlClass& entry);

    // Transfers. A companion file: fetched, a failure logged.
    static Engine::Task DownFile(std::string url, std::string savePath);
    // A bundle: fetched beside savePath, verified there and only then renamed onto it; one second attempt.
    static Engine::Task DownFile_New(std::string url, std::string savePath, XmlClass entry);
    static Engine::Task DownAgain(std::string url, std::string savePath, XmlClass entry);
    // The end of a pass: promotion of the new manifests and the start of the Lua bootstrap.
    static Engine::Task DownloadFinished();
    // The packaged manifest of `kind` copied from S into P.
    static Engine::Task Copy2LocalXml(XmlType kind);
    // Records a file whose first transfer failed, replacing an earlier record of the same URL.
    static void AddFailedFile(const std::string& url, const std::string& savePath, const XmlClass& entry);

    // Computes the path fields from the engine's folders, the platform and the derived server root.
    static void InitPaths();
    // Whether a run or a download pass is under way.
    static bool IsRunning() { return _busy > 0; }
    // Forgets every static (a new process, in tests).
    static void Reset();

    static IMain* main;
    static std::unique_ptr<LuaComponent> _luaComponent;
    static std::string _platform;
    static Engine::Ref<Engine::GameObject> hotFixUI;
    static int changedItemCount;
    static double updateSize;
    static int m_downLoadCount;
    static bool isShowDown;
    static bool downFailed;
    static XmlMap listOld_lua, listOld_res;
    static XmlMap listNew_lua, listNew_res;
    static std::vector<std::string> KeyList_lua, KeyList_res;
    static std::map<std::string, FailedFiles> _failedDic;

    // The device folder layout: P's current and fetched manifests, the packaged ones in S, the companion
    // files (fetched to a name of their own beside the final one, moved into place with the manifests), the
    // screen's art bundle, and the bundle folders: downloads land in the running platform's folder, while
    // the server's URLs keep its literal "Android" folder.
    static std::string _localLuaXml, _localResXml;     // P/LuaConfig.xml, P/ResConfig.xml
    static std::string _newLuaXml, _newResXml;         // P/LuaConfigNew.xml, P/ResConfigNew.xml
    static std::string _packedLuaXml, _packedResXml;   // S/LuaConfig.xml, S/ResConfig.xml
    static std::string _luaManifest, _luaManifestNew;  // P/AssetBundles/LuaManifest.txt and its fetched copy
    static std::string _resManifest, _resManifestNew;  // P/AssetBundles/ResManifest.bin and its fetched copy
    static std::string _hotfixTexture;                 // P/hotfixchannel/{channel}/hotfixtexture.ab
    static std::string _localBundleRoot;               // P/AssetBundles/{platform}/
    static std::string _serverBundleRoot;              // R/AssetBundles/Android/
    static std::string _serverRoot;                    // R

    // Screen operations by name on hotFixUI; `optional` ones are skipped silently without a receiver.
    static void Screen(const std::string& operation, const Engine::MessageArg& arg = {},
                       bool optional = false);

private:
    friend struct HotFixBusy;
    static int _busy;
};

// Held by a run or a pass for as long as it is under way (also when its host ends it early).
struct HotFixBusy {
    HotFixBusy() { ++HotFixManager::_busy; }
    ~HotFixBusy() { --HotFixManager::_busy; }
    HotFixBusy(const HotFixBusy&) = delete;
    HotFixBusy& operator=(const HotFixBusy&) = delete;
};
