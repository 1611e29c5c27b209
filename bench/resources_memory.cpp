// Resident memory after 100 load-instantiate-ReleaseAll cycles through the resource manager, against after
// the first cycle; the ratio printed (goal <= 1.05: what one cycle loads and makes is all given back).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Components.h"
#include "engine/AssetBundleWriter.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ResourceTable.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Catalog.h"
#include "support/PngFile.h"
#include "support/ResidentMemory.h"
#include "support/WavFile.h"

namespace {

constexpr int kCycles = 100;
constexpr int kTextures = 200;   // per bundle, two bundles
constexpr int kInstances = 10;   // per owner class and cycle, each a 10-object template
constexpr int kMaxFrames = 500;  // per cycle, for its asynchronous loads

// A root and nine children, each with an interface component or two: what one list cell might hold.
std::string CellTemplate() {
    std::string children;
    for (int i = 0; i < 9; ++i) {
        if (i) children += ",";
        children +=
            R"({"name": "Part)" + std::to_string(i) +
            R"(", "rect": true, "components": [{"type": "Image", "fields": {"color": [1, 0.5, 0.25, 1]}},
                       {"type": "Text", "fields": {"text": "line )" +
            std::to_string(i) + R"("}}]})";
    }
    return R"({"object": {"name": "Cell", "rect": true, "components": [{"type": "Button"}], "children": [)" +
           children + "]}}";
}

struct Content {
    std::vector<std::string> textures[2];  // paths as scripts pass them, per bundle
};

Content WriteContent(const std::filesystem::path& dir, Engine::ResourceTableWriter& table) {
    Content content;
    const char* bundles[2] = {"ui.ab", "icons.ab"};
    for (int b = 0; b < 2; ++b) {
        Engine::AssetBundleWriter writer;
        for (int i = 0; i < kTextures; ++i) {
            std::string name = std::string(b ? "icon" : "tex") + std::to_string(i) + ".png";
            writer.AddTexture(name, TestSupport::kPng);
            table.Add(name, bundles[b]);
            content.textures[b].push_back(std::string(b ? "icons/" : "ui/") + name);
        }
        if (b == 0) {
            writer.AddObjectTemplate("cell.template", CellTemplate());
            writer.AddMaterial("glow.material", R"({"shader": "ui"})");
            writer.AddAudioClip("click.wav", AudioTest::WavFile(0.05));
            for (const char* name : {"cell.template", "glow.material", "click.wav"}) table.Add(name, "ui.ab");
        }
        writer.WriteFile((dir / bundles[b]).string());
    }
    Engine::AssetBundleWriter late;
    late.AddObjectTemplate("late.template", CellTemplate());
    table.Add("late.template", "late.ab");
    late.WriteFile((dir / "late.ab").string());
    return content;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vantra-bench-resmem-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Engine::ResourceTableWriter table;
    const Content content = WriteContent(dir, table);

    App::RegisterAllComponents();
    Engine::World world;
    auto& mgr = Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
    Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(table.ToBytes()), {}, dir.string() + "/",
                                       dir.string() + "/");
    long errors = 0;
    Engine::Debug::SetLogCallback([&](const std::string&, const std::string&, Engine::LogType type) {
        errors += type == Engine::LogType::Error;
    });

    long failures = 0;
    // One cycle: five owner classes (one new each cycle, one the "other" of an empty name) load textures,
    // sprites and the template synchronously and asynchronously and make instances; the shared material
    // and clip loaders load theirs; one load finds nothing; one class is released with its loads pending;
    // then ReleaseAll and a frame for what it destroys.
    auto cycle = [&](int n) {
        const std::vector<std::string> classes = {"ShopUIBehavior", "BagUIBehavior", "BattleAdapter", "",
                                                  "Dialog" + std::to_string(n)};
        int expected = 0, arrived = 0;
        for (size_t c = 0; c < classes.size(); ++c) {
            const std::string& cls = classes[c];
            for (const std::string& path : content.textures[c % 2])
                mgr.LoadTextureSync(cls, path, [&](Engine::Texture* t) { failures += t == nullptr; });
            for (int i = 0; i < 20; ++i)
                mgr.LoadSpriteSync(cls, content.textures[(c + 1) % 2][i],
                                   [&](Engine::Sprite* s) { failures += s == nullptr; });
            for (int i = 0; i < kInstances; ++i)
                failures += mgr.InstantiateLoad(cls, "prefabs/cell.template") == nullptr;
            for (int i = 0; i < 5; ++i) {
                ++expected;
                mgr.InstantiateLoadAsync(cls, "cell.template", [&](Engine::GameObject* go) {
                    ++arrived;
                    failures += go == nullptr;
                });
                ++expected;
                mgr.LoadTextureAsync(cls, content.textures[(c + 1) % 2][50 + i], [&](Engine::Texture* t) {
                    ++arrived;
                    failures += t == nullptr;
                });
            }
        }
        failures += mgr.LoadMaterialSync("glow.material") == nullptr;
        failures += mgr.LoadAudioClipSync("sounds/click.wav") == nullptr;
        ++expected;
        mgr.LoadMaterialAsync("glow.material", [&](Engine::Material* m) {
            ++arrived;
            failures += m == nullptr;
        });
        mgr.LoadTextureAsync("ShopUIBehavior", "missing.png", [&](Engine::Texture*) { ++failures; });
        // Loads of a class released before they run: cancelled, their bundle's read left for a later open.
        for (int i = 0; i < 5; ++i)
            mgr.InstantiateLoadAsync("ClosingUIBehavior", "late/late.template",
                                     [&](Engine::GameObject*) { ++failures; });
        mgr.ReleaseUI("ClosingUIBehavior");
        for (int frame = 0; frame < kMaxFrames && arrived < expected; ++frame) world.Step(0.016);
        failures += expected - arrived;
        mgr.ReleaseAll();
        world.Step(0.016);
    };

    cycle(0);
    const long first = TestSupport::ResidentKiB();
    for (int n = 1; n < kCycles; ++n) cycle(n);
    const long last = TestSupport::ResidentKiB();
    Engine::Debug::ClearLogCallback();
    fs::remove_all(dir);
    if (failures != 0 || errors != kCycles || first <= 0 || last <= 0) {
        std::printf("cycles failed: %ld failed loads, %ld error lines (expected %d)\n", failures, errors,
                    kCycles);
        return 1;
    }
    std::printf("resident after 1 cycle:    %ld KiB\n", first);
    std::printf("resident after %d cycles: %ld KiB\n", kCycles, last);
    std::printf("ratio: %.3fx (goal <= 1.05x)\n", static_cast<double>(last) / first);
    return 0;
}
