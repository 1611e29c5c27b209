// The hot-update driver: construction, the device folder layout and the start of a run.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "hotupdate/XmlClass.h"

class IMain;
class LuaComponent;

class HotFixManager {
public:
    explicit HotFixManager(IMain& mainclass);
    ~HotFixManager();

    // Resets the counters of one run.
    static void InitHotfix();
    // The task of a whole run.
    static Engine::Task HotFixStart();
    // Whether the file's MD5 is exactly the entry's AssetBundleMD5 (case counts); false for a file that
    // cannot be read.
    static bool CheckFile(const std::string& filePath, const XmlClass& entry);

    static IMain* main;
    static std::unique_ptr<LuaComponent> _luaComponent;
    static std::string _platform;
    static Engine::Ref<Engine::GameObject> hotFixUI;
    static int changedItemCount;
    static double updateSize;
    static int m_downLoadCount;
    static bool isShowDown;
    static bool downFailed;
};
