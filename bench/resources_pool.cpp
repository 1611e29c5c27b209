// A copy of a 10-object template from its pool and back (GetObjectFromPool + Collect) against a new copy
// and its destruction (Instantiate + DestroyImmediate) of the same template; best of alternating rounds,
// ratio printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/ResourceTable.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "resources/IResourcesManager.h"
#include "resources/ResourceManager.h"
#include "resources/kit/Catalog.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCopies = 2000;
constexpr int kRounds = 15;

// A list cell: a background, an icon and a label in each of three rows, ten objects in all.
std::string CellTemplate() {
    // Object count: the Cell root plus three rows of Row, Icon and Label, so 1 + 3 * 3 = 10.
    std::string rows;
    for (int i = 0; i < 3; ++i) {
        // The comma goes before every row but the first, which keeps the JSON array free of a
        // trailing one.
        if (i) rows += ",";
        rows +=
            R"({"name":"Row)" + std::to_string(i) + R"(","rect":true,"transform":{"sizeDelta":[300,30]},)" +
            R"("components":[{"type":"Image","fields":{"color":[0.2,0.2,0.2,1]}}],"children":[)" +
            R"({"name":"Icon","rect":true,"components":[{"type":"Image"}]},)" +
            R"({"name":"Label","rect":true,"components":[{"type":"Text","fields":{"text":"row","fontSize":18}}]}]})";
    }
    return R"({"object":{"name":"Cell","rect":true,"components":[{"type":"Image"}],"children":[)" + rows +
           "]}}";
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // The process id in the name keeps runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vantra-bench-pool-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Engine::AssetBundleWriter writer;
    writer.AddObjectTemplate("cell.template", CellTemplate());
    Engine::ResourceTableWriter table;
    table.Add("cell.template", "ui.ab");
    if (!writer.WriteFile((dir / "ui.ab").string())) return 1;

    // The template names Image and Text components, so their types are registered before it is
    // loaded.
    Engine::UI::RegisterWidgetComponents();
    // Failures below set this instead of returning, so the release and the directory's removal
    // still run.
    int result = 0;
    {
        Engine::World world;
        auto& mgr = Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
        Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(table.ToBytes()), {},
                                           dir.string() + "/", dir.string() + "/");
        // Declared after the world, so it is destroyed before it.
        SG::ResourceManager pools;
        Engine::GameObject* objectTemplate = mgr.LoadPrefabSync("pool", "cell.template");
        if (!objectTemplate || !pools.InitPool("cell.template", 2)) {
            std::printf("the template did not load\n");
            result = 1;
        } else {
            // Starting values in seconds, far above a real round, so the first round replaces
            // them.
            double bestPool = 1e9, bestNew = 1e9;
            long done = 0;
            for (int round = 0; round < kRounds; ++round) {
                auto t0 = Clock::now();
                for (int i = 0; i < kCopies; ++i) {
                    Engine::GameObject* copy = pools.GetObjectFromPool("cell.template");
                    // A null copy stops at the && and is not passed to Collect. Each copy goes
                    // back before the next is taken, so the loop holds one at a time.
                    done += copy != nullptr && pools.Collect(copy);
                }
                auto t1 = Clock::now();
                for (int i = 0; i < kCopies; ++i) {
                    Engine::GameObject& copy = Engine::Instantiate(*objectTemplate);
                    // Counts only a copy that has its three rows.
                    done += copy.children().size() == 3;
                    Engine::Object::DestroyImmediate(&copy);
                }
                // t1 both ends the pool's span and starts this one, so nothing untimed lies
                // between them.
                auto t2 = Clock::now();
                bestPool = std::min(bestPool, Seconds(t0, t1));
                bestNew = std::min(bestNew, Seconds(t1, t2));
            }
            // Each side adds one per good copy: 2 * 2000 * 15 = 60000. With fewer, the times would
            // cover incomplete work, so none are printed.
            if (done != 2L * kCopies * kRounds) {
                std::printf("copies failed: %ld of %d\n", done, 2 * kCopies * kRounds);
                result = 1;
            } else {
                // Seconds per round to microseconds per copy: 0.001 s / 2000 * 1e6 = 0.5 us.
                std::printf("pool:        %.2f us per GetObjectFromPool + Collect\n",
                            bestPool / kCopies * 1e6);
                std::printf("instantiate: %.1f us per Instantiate + DestroyImmediate (10 objects)\n",
                            bestNew / kCopies * 1e6);
                std::printf("ratio: the pool is %.1fx faster (goal >= 5x)\n", bestNew / bestPool);
            }
        }
        mgr.ReStartRelease();
        // The catalog is a singleton that outlives this block, so its table and paths are reset
        // before the directory goes.
        Kit::Catalog::Instance().Configure(std::nullopt, {}, "", "");
    }
    fs::remove_all(dir);
    return result;
}
