// The resource manager: release policies, the object registry, loads per owner class and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/Material.h"
#include "engine/Texture.h"
#include "resources/ManagerFixture.h"
#include "resources/kit/Loader.h"

using namespace ResTest;
using Engine::GameObject;
using Engine::Ref;

namespace {
// Owner classes that tell the matching rules apart. "battle" and "Battle" differ in case alone,
// and ReleaseBattle takes just the first, while the adapter names match in either case and inside
// a longer name. XUIRootBehaviorY contains a protected name without being one, so ReleaseAll
// releases it but keeps uirootbehavior.
const std::vector<std::string> kKeys = {
    "other",          "battle",          "Battle",         "MyAdapterUI",      "xADAPTERx",
    "MainUIBehavior", "chatuibehavior",  "uirootbehavior", "XUIRootBehaviorY", "RoleInfoUIBehavior",
    "ShopUIBehavior", "UILayoutBehavior"};
}

TEST_F(ManagerTest, ReleasePoliciesReleaseTheirOwnerClasses) {
    struct Case {
        const char* policy;
        std::function<void(IResourcesManager&)> run;
        // The keys the policy must release. The other keys of kKeys must come through untouched:
        // ReleaseBattle lists 4 of the 12, so the remaining 8 are checked as kept.
        std::set<std::string> released;
        // How often the policy clears the object pool; of the policies here, ReleaseChangeScreen
        // alone does so.
        int poolClears;
    } cases[] = {
        {"ReleaseUI(nil)", [](IResourcesManager& m) { m.ReleaseUI(std::nullopt); }, {"other"}, 0},
        {"ReleaseUI(\"\")", [](IResourcesManager& m) { m.ReleaseUI(""); }, {"other"}, 0},
        {"ReleaseUI of a class",
         [](IResourcesManager& m) { m.ReleaseUI("ShopUIBehavior"); },
         {"ShopUIBehavior"},
         0},
        {"ReleaseUI of a protected class in capitals",
         [](IResourcesManager& m) { m.ReleaseUI("MainUIBehavior"); },
         {},
         0},
        {"ReleaseUI of a class without loader", [](IResourcesManager& m) { m.ReleaseUI("Nobody"); }, {}, 0},
        {"ReleaseBattle",
         [](IResourcesManager& m) { m.ReleaseBattle(); },
         {"other", "battle", "MyAdapterUI", "xADAPTERx"},
         0},
        {"ReleaseAll",
         [](IResourcesManager& m) { m.ReleaseAll(); },
         {"other", "battle", "Battle", "MyAdapterUI", "xADAPTERx", "XUIRootBehaviorY", "RoleInfoUIBehavior",
          "ShopUIBehavior"},
         0},
        {"ReleaseChangeScreen",
         [](IResourcesManager& m) { m.ReleaseChangeScreen(); },
         {"other", "battle", "Battle", "MyAdapterUI", "xADAPTERx", "MainUIBehavior", "chatuibehavior",
          "uirootbehavior", "ShopUIBehavior"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // Fresh maps for each case, so a Ref left from an earlier policy cannot pass for a kept
        // object, and the bundle numbers start again at 0.
        std::map<std::string, Ref<GameObject>> objects;
        std::map<std::string, Ref<Engine::Asset>> assets;
        for (const std::string& key : kKeys) {
            auto loader = mgr->ReturnResLoader(key);
            // Each class loads the text asset of a bundle of its own, so release shows per class.
            std::string bundle = "b-" + std::to_string(assets.size()) + ".ab";
            // A text that the catalog already maps to a bundle is not written again, so later
            // cases reuse the bundles. After a new bundle, ConfigureShared has to run before the
            // load below can find it.
            if (!Kit::Catalog::Instance().BundleOf(key + ".txt")) {
                Bundle(bundle, {{key + ".txt", key}});
                ConfigureShared();
            }
            assets[key] = loader->LoadAsset(key + ".txt");
            ASSERT_TRUE(assets[key]) << key;
            objects[key] = &GameObject::Create("obj-" + key);
            // The object goes under the same key as the loader, so a release has to deal with both
            // the loaded asset and the registered object.
            mgr->SaveObj(key, "x", objects[key].get());
        }
        // Reset just before the policy runs, because the cleanup of the previous case calls
        // ReStartRelease, which clears the pool as well.
        poolClears = 0;
        c.run(*mgr);
        for (const std::string& key : kKeys) {
            bool released = c.released.count(key) != 0;
            // Four traces of a class have to agree: its loader, the asset it loaded, its
            // registered object and its object list. A policy that dropped the loader but left the
            // object would fail here.
            EXPECT_EQ(mgr->HasLoader(key), !released) << key;
            EXPECT_EQ(bool(assets[key]), !released) << key;
            EXPECT_EQ(bool(objects[key]), !released) << key;
            EXPECT_EQ(mgr->HasObjList(key), !released) << key;
        }
        EXPECT_EQ(poolClears, c.poolClears);
        // Cleanup for the next case. ReStartRelease recycles the loaders, protected ones included,
        // but leaves the registry alone, so the object lists are removed key by key. The step then
        // carries out destruction put off to the end of the frame.
        mgr->ReStartRelease();
        mgr->RemoveAllObj(std::nullopt);
        for (const std::string& key : kKeys) mgr->RemoveAllObj(key);
        world.Step(0.016);
    }
}

TEST_F(ManagerTest, ReStartReleaseRecyclesEveryLoaderAndKeepsTheRegistry) {
    // MainUIBehavior is a class that ReleaseUI and ReleaseAll leave alone, which makes it the
    // strict case for a release of everything.
    Ref<Engine::Asset> a = mgr->ReturnResLoader("MainUIBehavior")->LoadAsset("a.txt");
    Ref<GameObject> kept = &GameObject::Create("kept");
    Ref<GameObject> gone = &GameObject::Create("gone");
    mgr->SaveObj("MainUIBehavior", "k", kept.get());
    mgr->SaveObj("MainUIBehavior", "g", gone.get());
    poolClears = 0;
    EXPECT_TRUE(mgr->ReStartRelease());
    EXPECT_EQ(poolClears, 1);
    EXPECT_FALSE(a) << "even a protected class's loader is recycled";
    EXPECT_TRUE(mgr->LoaderKeys().empty());
    EXPECT_TRUE(kept);
    EXPECT_EQ(mgr->ObjCount("MainUIBehavior"), 2u);
    // One of the two registered objects is destroyed behind the registry's back, so RemoveAllObj
    // has to cope with an entry whose object is already gone and still destroy the other.
    Engine::Object::DestroyImmediate(gone.get());
    EXPECT_TRUE(mgr->RemoveAllObj("MainUIBehavior"));
    EXPECT_FALSE(kept);
    EXPECT_FALSE(mgr->HasObjList("MainUIBehavior"));
}

TEST_F(ManagerTest, TheObjectRegistry) {
    auto* texture = mgr->ReturnResLoader("T")->LoadAsset("bg.png");
    ASSERT_TRUE(texture);
    // Saving something that is no scene object succeeds and creates the list for the class, yet
    // stores nothing in it.
    EXPECT_TRUE(mgr->SaveObj("T", "tex", texture));
    EXPECT_TRUE(mgr->HasObjList("T"));
    EXPECT_EQ(mgr->ObjCount("T"), 0u) << "only scene objects are stored";
    EXPECT_FALSE(mgr->SaveObj(std::nullopt, "x", &GameObject::Create("n"))) << "no null key";
    // Removing a name that was not stored still reports success, as the class has a list.
    // RemoveAllObj, by contrast, returns false for a class with no list.
    EXPECT_TRUE(mgr->RemoveObj("T", "tex"));
    EXPECT_FALSE(mgr->RemoveAllObj("Nobody"));
    EXPECT_TRUE(mgr->RemoveAllObj("T"));
    EXPECT_FALSE(mgr->HasObjList("T"));

    Ref<GameObject> later = &GameObject::Create("later");
    // An empty object name is accepted, unlike a null one: the object is registered and gets
    // destroyed below.
    mgr->SaveObj("U", "", later.get());
    // Without a key the call reaches the objects of class U too, but it works differently from the
    // call with a key: destruction waits for the end of the frame, and the list itself stays.
    EXPECT_TRUE(mgr->RemoveAllObj(std::nullopt));
    EXPECT_TRUE(later) << "scheduled for the end of the frame";
    EXPECT_TRUE(mgr->HasObjList("U"));
    world.Step(0.016);
    EXPECT_FALSE(later);
}

TEST_F(ManagerTest, InstantiateLoadRegistersUnderTheLoaderKey) {
    // An empty owner class stands for "other". The folder in the path does not hinder the lookup:
    // other tests load the same template by its bare name.
    GameObject* cell = mgr->InstantiateLoad("", "prefabs/cell.template");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name(), "Cell");
    EXPECT_EQ(cell->children().size(), 1u);
    EXPECT_EQ(mgr->ObjCount("other"), 1u) << "under \"other\", so ReleaseUI(\"\") destroys it";
    Ref<GameObject> ref = cell;
    mgr->ReleaseUI("");
    EXPECT_FALSE(ref);
    // Both a missing asset and an asset of another kind throw, and neither leaves an entry in the
    // registry for class C.
    EXPECT_THROW(mgr->InstantiateLoad("C", "missing.template"), std::invalid_argument);
    EXPECT_THROW(mgr->InstantiateLoad("C", "bg.png"), std::invalid_argument) << "not a template";
    EXPECT_EQ(mgr->ObjCount("C"), 0u);
}

TEST_F(ManagerTest, TheTemplateIsOneInertObjectUntilItsLoaderReleasesIt) {
    GameObject* objectTemplate = mgr->LoadPrefabSync("T", "cell.template");
    ASSERT_TRUE(objectTemplate);
    EXPECT_TRUE(objectTemplate->inert());
    // A second load through another path returns the same pointer, so the template belongs to the
    // asset and not to the caller. Changing it would change what later loads hand out.
    EXPECT_EQ(mgr->LoadPrefabSync("T", "ui/cell.template"), objectTemplate) << "built once";
    // An inert template stays hidden from Find; otherwise a search by name could return it in
    // place of a real instance.
    EXPECT_EQ(GameObject::Find("Cell"), nullptr);
    GameObject* heard = nullptr;
    mgr->LoadPrefabAsync("T", "cell.template", [&](GameObject* g) { heard = g; });
    // Bounded wait: at most 200 steps of 0.016, or 3.2 seconds of world time, ending as soon as
    // the callback has run.
    for (int i = 0; i < 200 && !heard; ++i) world.Step(0.016);
    EXPECT_EQ(heard, objectTemplate);

    // Instantiating through U makes U's loader hold the asset as well, which is why releasing T
    // alone does not end the template.
    GameObject* instance = mgr->InstantiateLoad("U", "cell.template");
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->inert());
    EXPECT_EQ(GameObject::Find("Cell"), instance);
    // Refs are taken before the releases because the raw pointers say nothing about whether their
    // objects still live.
    Ref<GameObject> templateRef = objectTemplate;
    Ref<GameObject> instanceRef = instance;
    mgr->ReleaseUI("T");
    EXPECT_TRUE(templateRef) << "loader U still holds the asset";
    mgr->ReleaseUI("U");
    EXPECT_FALSE(templateRef) << "released with its asset";
    EXPECT_FALSE(instanceRef) << "registered under U, destroyed with it";
}

TEST_F(ManagerTest, AFailedTemplateLoadTellsTheCallerThatAsksForIt) {
    int failures = 0;
    // Two ways to fail: the asset does not exist, or it exists but is no template. Both run the
    // failure callback and write one error line, and the success callback must stay silent.
    mgr->LoadPrefabAsync(
        "F", "none.template", [&](GameObject*) { ADD_FAILURE(); }, [&] { ++failures; });
    mgr->LoadPrefabAsync(
        "F", "bg.png", [&](GameObject*) { ADD_FAILURE(); }, [&] { ++failures; });
    for (int i = 0; i < 200 && failures < 2; ++i) world.Step(0.016);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ManagerTest, SynchronousLoadsByKind) {
    Engine::Sprite* sprite = nullptr;
    // The flag tells a callback that got nullptr from one that did not run at all; both would
    // leave the pointer null.
    bool called = false;
    mgr->LoadSpriteSync("S", "ui/bg.png", [&](Engine::Sprite* s) {
        called = true;
        sprite = s;
    });
    EXPECT_TRUE(called);
    ASSERT_TRUE(sprite);
    Engine::Texture* texture = nullptr;
    mgr->LoadTextureSync("S", "bg.png", [&](Engine::Texture* t) { texture = t; });
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    // Reset so that the check below speaks for this call. The asset exists but is a text, and the
    // callback still runs, with nullptr.
    called = false;
    mgr->LoadTextureSync("S", "a.txt", [&](Engine::Texture* t) {
        called = true;
        EXPECT_EQ(t, nullptr);
    });
    EXPECT_TRUE(called) << "the callback hears nothing found";
    // Materials and clips are loaded without an owner class. Their loaders are shared, so no class
    // release covers them.
    Engine::Material* material = mgr->LoadMaterialSync("glow.material");
    ASSERT_TRUE(material);
    Engine::AudioClip* clip = mgr->LoadAudioClipSync("sfx/click.wav");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    // A wrong kind gives nullptr here, where InstantiateLoad throws for the same asset.
    EXPECT_EQ(mgr->LoadAudioClipSync("bg.png"), nullptr);
    EXPECT_TRUE(mgr->LoadPrefabSync("S", "cell.template"));
    EXPECT_FALSE(mgr->LoadPrefabSync("S", "bg.png"));
    mgr->ReleaseAll();
    EXPECT_TRUE(Ref<Engine::Material>(material)) << "the shared loaders are never released";
}

TEST_F(ManagerTest, AsTypeViews) {
    // A render texture counts as a texture, so AsTexture has to accept the derived type and return
    // the same pointer.
    Engine::RenderTexture rt(4, 4);
    auto* texture = IResourcesManager::AsTexture(mgr->ReturnResLoader("V")->LoadAsset("bg.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(IResourcesManager::AsTexture(&rt), &rt);
    EXPECT_EQ(IResourcesManager::AsSprite(texture), nullptr);
    // Loaded from the same image as the texture above, yet a sprite is a type of its own: neither
    // converts to the other.
    Engine::Sprite* sprite = mgr->ReturnResLoader("V")->LoadSprite("bg.png");
    EXPECT_EQ(IResourcesManager::AsSprite(sprite), sprite);
    EXPECT_EQ(IResourcesManager::AsTexture(sprite), nullptr);
    EXPECT_EQ(IResourcesManager::AsGameObject(texture), nullptr);
    EXPECT_EQ(IResourcesManager::AsGameObject(&mgr->gameObject()), &mgr->gameObject());
    EXPECT_EQ(IResourcesManager::AsAudioClip(texture), nullptr);
    EXPECT_EQ(IResourcesManager::AsTexture(nullptr), nullptr);
}

TEST_F(ManagerTest, AsynchronousLoadsCallBackLaterOrWriteTheirErrorLine) {
    // Callbacks and error lines are gathered as text, so one comparison covers both what arrived
    // and what must not: a failed load that ran its callback would add "never".
    std::vector<std::string> heard;
    mgr->LoadTextureAsync("A", "bg.png", [&](Engine::Texture* t) { heard.push_back("tex " + t->name()); });
    mgr->LoadTextureAsync("A", "nope.png", [&](Engine::Texture*) { heard.push_back("never"); });
    mgr->LoadTextureAsync("A", "bg.png");  // no callback: nobody to tell
    mgr->LoadMaterialAsync("glow.material",
                           [&](Engine::Material* m) { heard.push_back("mat " + m->name()); });
    mgr->LoadMaterialAsync("none.material", [&](Engine::Material*) { heard.push_back("never"); });
    mgr->LoadAudioClipAsync("click.wav", [&](Engine::AudioClip* c) { heard.push_back("clip " + c->name()); });
    mgr->LoadAudioClipAsync("none.wav", [&](Engine::AudioClip*) { heard.push_back("never"); });
    mgr->InstantiateLoadAsync(std::nullopt, "cell.template",
                              [&](GameObject* g) { heard.push_back("obj " + g->name()); });
    mgr->InstantiateLoadAsync("B", "none.template", [&](GameObject*) { heard.push_back("never"); });
    // No callback may run inside the call that starts the load, not even for an asset that is
    // quick to find; callers can rely on their own code finishing first.
    EXPECT_TRUE(heard.empty());
    for (int i = 0; i < 200 && errors.size() < 4; ++i) world.Step(0.016);
    // Sorted because the loads run through several loaders, and the order in which they finish is
    // not part of what is tested.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"clip click.wav", "mat glow.material", "obj Cell", "tex bg.png"}));
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"-----------> Error Load AudioClip: none.wav",
                                                "-----------> Error Load GameObject: none.template",
                                                "-----------> Error Load Material: none.material",
                                                "-----------> Error Load Texture: nope.png"}));
    // The null owner class ends up as "other", and an object made asynchronously is registered as
    // one made synchronously is.
    EXPECT_EQ(mgr->ObjCount("other"), 1u);
}

TEST_F(ManagerTest, ReleasingAClassCancelsItsAsynchronousLoads) {
    int called = 0;
    mgr->LoadTextureAsync("Shop", "bg.png", [&](Engine::Texture*) { ++called; });
    // The release comes before any step, so the load is still pending. Ten steps later neither the
    // callback nor an error line has appeared: a cancelled load is not a failed one.
    mgr->ReleaseUI("Shop");
    for (int i = 0; i < 10; ++i) world.Step(0.016);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(errors.empty());
}

// Recycled by a release policy or through the handle itself (a script's l:Recycle()), a loader handle stays
// inert for good, and every way the manager reaches the class's loader gets a fresh one instead.
TEST_F(ManagerTest, ARecycledLoaderHandleIsInertAndTheClassGetsAFreshLoader) {
    for (bool byPolicy : {true, false}) {
        SCOPED_TRACE(byPolicy ? "ReleaseUI" : "the handle's Recycle");
        // This shared pointer keeps the handle usable after the manager has let go of it, as a
        // script that stored its loader would.
        std::shared_ptr<Kit::Loader> old = mgr->ReturnResLoader("Shop");
        Ref<Engine::Asset> a = old->LoadAsset("a.txt");
        Engine::Texture* before = nullptr;
        mgr->LoadTextureSync("Shop", "bg.png", [&](Engine::Texture* t) { before = t; });
        ASSERT_TRUE(a && before);
        if (byPolicy)
            mgr->ReleaseUI("Shop");
        else
            old->Recycle();
        EXPECT_TRUE(old->recycled());
        EXPECT_FALSE(a) << "what it held is released";
        EXPECT_FALSE(Kit::Catalog::Instance().IsOpen("ui.ab"));
        // (art.ab may stay open: the process-wide material and clip loaders of earlier tests hold it.)
        const size_t open = Kit::Catalog::Instance().openCount();

        // The old handle: loads nothing, opens nothing, queues nothing, calls nobody.
        int called = 0;
        EXPECT_EQ(old->LoadAsset("a.txt"), nullptr);
        EXPECT_EQ(old->LoadSprite("bg.png"), nullptr);
        // A listener added to a recycled handle is discarded at once: nothing is pending after
        // LoadAsync, and the counter is checked again after the later steps.
        old->AddLoad("a.txt", [&](bool, const Kit::Resource&) { ++called; });
        old->LoadAsync();
        EXPECT_EQ(old->pendingCount(), 0u);
        EXPECT_EQ(old->heldCount(), 0u);
        EXPECT_EQ(Kit::Catalog::Instance().openCount(), open);

        // The class's loads: a synchronous one first (the path that remembers the class's loader).
        Engine::Texture* after = nullptr;
        mgr->LoadTextureSync("Shop", "ui/bg.png", [&](Engine::Texture* t) { after = t; });
        EXPECT_NE(after, nullptr);
        // Asking for the loader after the load must return the one that served it. Its held count
        // of 1 is the texture just loaded; a second fresh loader would show 0.
        std::shared_ptr<Kit::Loader> fresh = mgr->ReturnResLoader("Shop");
        EXPECT_NE(fresh, old);
        EXPECT_FALSE(fresh->recycled());
        EXPECT_EQ(fresh->heldCount(), 1u) << "the load went to the fresh loader";
        EXPECT_EQ(TextOf(fresh->LoadAsset("a.txt")), "A");
        Engine::Texture* later = nullptr;
        mgr->LoadTextureAsync("Shop", "bg.png", [&](Engine::Texture* t) { later = t; });
        for (int i = 0; i < 100 && !later; ++i) world.Step(0.016);
        // The asynchronous load returns the very texture that the fresh loader already holds,
        // although the two paths differ.
        EXPECT_EQ(later, after);
        EXPECT_EQ(called, 0) << "the old handle's listener never runs";
        EXPECT_EQ(old->LoadAsset("a.txt"), nullptr) << "still inert beside its replacement";
        // Leaves the class without a loader, so the second way of recycling starts from the same
        // state as the first.
        mgr->ReleaseUI("Shop");
        EXPECT_FALSE(mgr->HasLoader("Shop"));
    }
}

TEST_F(ManagerTest, ASecondInitReadsTheTableAgain) {
    // Init reads from the application's folders: point them at this tree.
    Engine::Application::Configure(pers().string(), stream().string(), dir.path.string(),
                                   Engine::RuntimePlatform::Android, false);
    Engine::ResourceTableWriter first;
    first.Add("x.txt", "x.ab");
    WriteFile(stream() / "AssetBundles" / "ResManifest.bin", first.ToBytes());
    WriteFile(stream() / "AssetBundles" / "Android" / "Bundles" / "x.ab", BundleBytes({{"x.txt", "X"}}));
    mgr->InitResMgr();
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("I")->LoadAsset("x.txt")), "X");
    // The first table does not list y.txt, so this finds nothing. The same class loads it after
    // the second init, which shows that the miss is not remembered.
    EXPECT_EQ(mgr->ReturnResLoader("I")->LoadAsset("y.txt"), nullptr);
    Engine::ResourceTableWriter second;
    second.Add("x.txt", "x.ab");
    second.Add("y.txt", "y.ab");
    // The new table goes to the other folder, and the first one stays where it is. Reading y.txt
    // afterwards proves that this folder's table wins when both exist.
    WriteFile(pers() / "AssetBundles" / "ResManifest.bin", second.ToBytes());
    WriteFile(pers() / "AssetBundles" / "Android" / "Bundles" / "y.ab", BundleBytes({{"y.txt", "Y"}}));
    mgr->InitResMgr();
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("I")->LoadAsset("y.txt")), "Y") << "P's table, then P's bundle";
    // x.ab exists in the streaming folder alone, so a table from one folder can name bundles that
    // lie in the other.
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("I")->LoadAsset("x.txt")), "X") << "S's bundle";
}

TEST_F(ManagerTest, ACorruptPTableGivesAnErrorLineAndSsTable) {
    Engine::Application::Configure(pers().string(), stream().string(), dir.path.string(),
                                   Engine::RuntimePlatform::Android, false);
    Engine::ResourceTableWriter good;
    good.Add("x.txt", "x.ab");
    WriteFile(stream() / "AssetBundles" / "ResManifest.bin", good.ToBytes());
    WriteFile(stream() / "AssetBundles" / "Android" / "Bundles" / "x.ab", BundleBytes({{"x.txt", "X"}}));
    std::string cut = good.ToBytes();
    // One byte short is enough to make the table unreadable; the init then writes one error line
    // naming the file and goes on with the other folder's table.
    cut.pop_back();
    WriteFile(pers() / "AssetBundles" / "ResManifest.bin", cut);
    mgr->InitResMgr();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ResManifest.bin"), std::string::npos);
    EXPECT_EQ(TextOf(mgr->ReturnResLoader("I")->LoadAsset("x.txt")), "X");
    // The damaged table is still in place, so now neither folder has a usable one. The second init
    // must also forget the table it read before.
    std::filesystem::remove(stream() / "AssetBundles" / "ResManifest.bin");
    mgr->InitResMgr();
    EXPECT_FALSE(Kit::Catalog::Instance().hasTable()) << "no table: every load finds nothing";
    EXPECT_EQ(mgr->ReturnResLoader("J")->LoadAsset("x.txt"), nullptr);
}
