// IResourcesManager, Kit.Loader and the asset classes from scripts: loads, callbacks, views and releases.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/AssetBundleWriter.h"
#include "engine/GameObject.h"
#include "engine/ResourceTable.h"
#include "engine/World.h"
#include "lua/binding/Binding.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Catalog.h"
#include "support/PngFile.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

using TestSupport::kPng;

// Writes one bundle with a texture, a material, two object templates and a text, lists their names
// in a resource table and points the catalog at the directory, so the tests load real bytes by
// name. Tests drive the manager through the Lua global mgr and compare results as strings.
// Asynchronous loads call back only once Frames has stepped the world. The catalog is a shared
// singleton, so TearDown resets it after releasing the manager's assets and disposing the Lua
// state.
class ResourcesApi : public ::testing::Test {
protected:
    LuaTest::LogCapture log;
    LuaTest::TempDir dir;
    Engine::World world;
    IResourcesManager* mgr = nullptr;
    std::shared_ptr<Lua::LuaState> state;

    void SetUp() override {
        mgr = &Engine::GameObject::Create("IResMgr").AddComponent<IResourcesManager>();
        Engine::AssetBundleWriter w;
        w.AddTexture("bg.png", kPng);
        w.AddMaterial("glow.material", "{}");
        w.AddObjectTemplate("cell.template", R"({"object":{"name":"Cell"}})");
        // Tag, layer, position and an inactive child all differ from plain defaults, so a copy
        // that loses one of them shows up in the template test.
        w.AddObjectTemplate("row.template", R"({"object":{"name":"Row","tag":"RowTag","layer":3,
            "transform":{"localPosition":[1,2,3]},"children":[{"name":"Label","active":false}]}})");
        w.AddText("notes.txt", "hi");
        dir.Write("ui.ab", w.ToBytes());
        Engine::ResourceTableWriter t;
        // Names the tests use for failed loads, such as none.png or missing.template, are absent
        // from this table.
        for (const char* a : {"bg.png", "glow.material", "cell.template", "row.template", "notes.txt"})
            t.Add(a, "ui.ab");
        Kit::Catalog::Instance().Configure(Engine::ResourceTable::Parse(t.ToBytes()), {},
                                           dir.path.string() + "/", dir.path.string() + "/");
        state = LuaTest::BoundState();
        Lua::PushObject(state->L(), mgr);
        lua_setglobal(state->L(), "mgr");
    }
    void TearDown() override {
        mgr->ReStartRelease();
        state->Dispose();
        Kit::Catalog::Instance().Configure(std::nullopt, {}, "", "");
    }
    void Frames(int n) {
        // Fifty calls, the wait used for asynchronous results, cover 0.8 s of world time.
        for (int i = 0; i < n; ++i) world.Step(0.016);
    }
};

}  // namespace

TEST_F(ResourcesApi, SynchronousLoadsAndTheirViews) {
    // The table lists only bg.png, so a hit for ui/bg.png shows that the folder part does not
    // hinder the lookup. The callback has run before the call returns, because w is already set on
    // the next statement.
    EXPECT_EQ(Eval(*state,
                   "local w mgr:LoadTextureSync('Shop', 'ui/bg.png', function(t) w = t.width .. 'x' .. "
                   "t.height end) return w"),
              "3x2");
    // A sprite is not a texture: AsTexture gives nil for it, while its own texture field still
    // leads to the 3 pixel wide image. The three parts join to "true", "nil" and "3".
    EXPECT_EQ(
        Eval(*state,
             "local s mgr:LoadSpriteSync('Shop', 'bg.png', function(x) s = x end) "
             "return tostring(mgr:AsSprite(s) ~= nil) .. tostring(mgr:AsTexture(s)) .. s.texture.width"),
        "truenil3");
    // Starting from 'unset' separates a callback that received nil from one that did not run at
    // all.
    EXPECT_EQ(Eval(*state,
                   "local got = 'unset' mgr:LoadTextureSync('Shop', 'none.png', function(t) got = t end) "
                   "return got"),
              "nil");
    EXPECT_EQ(
        Eval(*state, "local rt = Engine.RenderTexture.New(8, 4) return mgr:AsTexture(rt) == rt and rt.width"),
        "8");
    // The As functions give nil for nil and for a value of another type such as 42; they do not
    // raise.
    EXPECT_EQ(Eval(*state, "return mgr:AsSprite(mgr:AsTexture(nil)) == nil and mgr:AsGameObject(42) == nil"),
              "true");
    EXPECT_EQ(Eval(*state, "return mgr:LoadMaterialSync('glow.material').name"), "glow.material");
    EXPECT_EQ(Eval(*state, "return mgr:LoadAudioClipSync('bg.png')"), "nil");
    // Passing nil as the key files the copy under "other". The textures loaded for Shop above do
    // not show in that count.
    EXPECT_EQ(Eval(*state, "return mgr:InstantiateLoad(nil, 'cell.template').name"), "Cell");
    EXPECT_EQ(mgr->ObjCount("other"), 1u);
    // Instantiating a missing template raises a Lua error, unlike the synchronous texture load,
    // which hands nil to its callback.
    EXPECT_NE(ErrorOf(*state, "mgr:InstantiateLoad('X', 'missing.template')")
                  .find("The Object you want to instantiate is null."),
              std::string::npos);
    EXPECT_NE(ErrorOf(*state, "Engine.RenderTexture.New(0, 4)"), "");
}

// A loaded template behaves as a game object for scripts but is not part of the scene, so copies
// are what the scene lookups find. Releasing its key destroys the template and leaves the copies
// alive.
TEST_F(ResourcesApi, TemplatesAreGameObjectsOutsideTheSceneThatInstantiateCopies) {
    // tpl is a global on purpose: the later Eval calls are separate chunks and could not see a
    // local.
    Eval(*state, "tpl = mgr:LoadPrefabSync('Shop', 'row.template')");
    EXPECT_EQ(Eval(*state, "return mgr:AsGameObject(tpl) == tpl and tpl.name .. tpl.transform.childCount"),
              "Row1");
    EXPECT_EQ(Eval(*state,
                   "return tostring(Engine.GameObject.Find('Row')) .. "
                   "tostring(Engine.GameObject.FindWithTag('RowTag'))"),
              "nilnil");
    // The expected text is name Row, tag RowTag, layer 3, z 3 and the label's activeSelf false. It
    // also shows that the copy's name gets no suffix and that transform:Find reaches an inactive
    // child.
    EXPECT_EQ(
        Eval(
            *state,
            "parent = Engine.GameObject.New('List') "
            "copy = Engine.Object.Instantiate(tpl, parent.transform) "
            "return copy.transform.parent == parent.transform and copy.name .. copy.tag .. copy.layer .. "
            "copy.transform.localPosition.z .. tostring(copy.transform:Find('Label').gameObject.activeSelf)"),
        "RowRowTag33false");
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.FindWithTag('RowTag') == copy"), "true");
    // Instantiating a transform copies its whole object and returns the transform of the new one.
    // A game object is accepted as the parent here, and the list then holds copy and t, hence 2.
    EXPECT_EQ(
        Eval(*state,
             "local t = Engine.Object.Instantiate(copy.transform, parent) "
             "return t.gameObject ~= copy and t.gameObject.transform == t and parent.transform.childCount"),
        "2");
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Instantiate(tpl).transform.parent"), "nil");
    // A template cannot serve as a parent, since that would place a copy outside the scene.
    EXPECT_NE(ErrorOf(*state, "Engine.Object.Instantiate(tpl, tpl)").find("template"), std::string::npos);
    EXPECT_NE(ErrorOf(*state, "Engine.Object.Instantiate(nil)"), "");
    Eval(*state, "mgr:ReleaseUI('Shop')");
    // The variable tpl still holds a value, but the object behind it is gone, so Engine.IsNull is
    // the test to use. The copy stays readable.
    EXPECT_EQ(
        Eval(*state, "return tostring(Engine.IsNull(tpl)) .. tostring(Engine.IsNull(copy)) .. copy.name"),
        "truefalseRow");
}

TEST_F(ResourcesApi, ReleasedAssetsReadDestroyed) {
    Eval(*state, "mgr:LoadTextureSync('Shop', 'bg.png', function(t) tex = t end)");
    EXPECT_EQ(Eval(*state, "return Engine.IsNull(tex)"), "false");
    Eval(*state, "mgr:ReleaseUI('Shop')");
    EXPECT_EQ(Eval(*state, "return Engine.IsNull(tex)"), "true");
    // An unknown key gives false. Further down, K still gives true after its one object was
    // removed by name, so an emptied key remains known.
    EXPECT_EQ(Eval(*state, "return mgr:RemoveAllObj('Nobody')"), "false");
    EXPECT_EQ(Eval(*state, "return mgr:SaveObj('K', 'n', Engine.GameObject.New('x'))"), "true");
    EXPECT_EQ(Eval(*state, "return mgr:RemoveObj('K', 'n')"), "true");
    EXPECT_EQ(Eval(*state, "return mgr:RemoveAllObj('K')"), "true");
}

TEST_F(ResourcesApi, AsynchronousLoadsCallBackInALaterFrame) {
    // Two arguments: the callback may be left out.
    EXPECT_EQ(ErrorOf(*state, "mgr:LoadTextureAsync('Shop', 'bg.png')"), "");
    // Each callback appends its own mark, so one string tells which loads reported back and with
    // what.
    Eval(*state,
         "order = '' mgr:LoadTextureAsync('Shop', 'bg.png', function(t) order = order .. 't' .. t.width end) "
         "mgr:LoadMaterialAsync('glow.material', function(m) order = order .. 'm' end) "
         "mgr:InstantiateLoadAsync('Shop', 'cell.template', function(g) order = order .. g.name end) "
         "mgr:LoadTextureAsync('Shop', 'gone.png', function() order = order .. 'never' end)");
    // Still empty right after the requests: no callback runs inside the call that asks for the
    // load.
    EXPECT_EQ(Eval(*state, "return order"), "");
    Frames(50);
    std::string order = Eval(*state, "return order");
    // The marks are searched for one by one, so this test does not depend on the order in which
    // different kinds of load finish.
    EXPECT_NE(order.find("t3"), std::string::npos) << order;
    EXPECT_NE(order.find("m"), std::string::npos) << order;
    EXPECT_NE(order.find("Cell"), std::string::npos) << order;
    // A failed asynchronous texture load logs one error and skips its callback, where the
    // synchronous form calls back with nil.
    EXPECT_EQ(order.find("never"), std::string::npos) << order;
    EXPECT_EQ(log.Count("-----------> Error Load Texture: gone.png"), 1);
    // Only the instantiated cell counts under Shop; the textures loaded with the same key do not.
    EXPECT_EQ(mgr->ObjCount("Shop"), 1u);
}

TEST_F(ResourcesApi, KitLoaderFromScripts) {
    // AddLoad only queues names; LoadAsync starts them. Results go into a global table because
    // they arrive after this chunk has ended.
    Eval(*state,
         "loader = mgr:ReturnResLoader('Shop') seen = {} "
         "loader:AddLoad('notes.txt', function(ok, r) seen[#seen + 1] = tostring(ok) .. r.name .. "
         "r.asset.text end) "
         "loader:AddLoad('nothing', function(ok, r) seen[#seen + 1] = tostring(ok) .. r.name end) "
         "loader:LoadAsync()");
    EXPECT_EQ(Eval(*state, "return #seen"), "0");
    Frames(50);
    // Here a missing asset does reach its callback, with ok false and its name, and the results
    // keep the order in which the names were added.
    EXPECT_EQ(Eval(*state, "return table.concat(seen, ',')"), "truenotes.txthi,falsenothing");
    EXPECT_EQ(Eval(*state, "return loader:LoadAsset('notes.txt').text"), "hi");
    // Releasing the key recycles its loader. A script that kept the old one gets nil from it and
    // must ask the manager again, which then returns a different, usable loader.
    EXPECT_EQ(Eval(*state,
                   "mgr:ReleaseUI('Shop') return tostring(loader.recycled) .. "
                   "tostring(loader:LoadAsset('notes.txt'))"),
              "truenil");
    EXPECT_EQ(
        Eval(*state,
             "return mgr:ReturnResLoader('Shop') ~= loader and not mgr:ReturnResLoader('Shop').recycled"),
        "true");
}

TEST_F(ResourcesApi, ObjectPoolsFromScripts) {
    EXPECT_EQ(Eval(*state, "return SG.PoolInflationType.INCREMENT .. SG.PoolInflationType.DOUBLE"), "01");
    Eval(*state, "pools = SG.ResourceManager.Instance");
    // Reading Instance twice may yield two distinct Lua values for one object, so scripts should
    // rely on == and not on raw identity.
    EXPECT_EQ(
        Eval(*state,
             "return rawequal(pools, SG.ResourceManager.Instance) or pools == SG.ResourceManager.Instance"),
        "true");
    EXPECT_EQ(Eval(*state, "return pools:InitPool('cell.template', 1, SG.PoolInflationType.INCREMENT)"),
              "true");
    EXPECT_EQ(Eval(*state, "return pools:InitPool('missing.template', 1)"), "false");
    EXPECT_NE(ErrorOf(*state, "pools:InitPool('cell.template', 1, 7)").find("SG.PoolInflationType expected"),
              std::string::npos);
    // A pooled copy is named after its pool, cell.template, and not after the object name Cell in
    // the template. An unknown pool gives nil.
    EXPECT_EQ(Eval(*state,
                   "local c = pools:GetObjectFromPool('cell.template') "
                   "return c.name .. tostring(c.activeSelf) .. tostring(pools:GetObjectFromPool('none'))"),
              "cell.templatetruenil");
    // The object taken above was not handed back, yet a pool set up with 1 still supplies another.
    // Collect takes a transform too and resets the scale from 3 to 1; an object that came from no
    // pool is refused with false.
    EXPECT_EQ(Eval(*state,
                   "local c = pools:GetObjectFromPool('cell.template', false) "
                   "c.transform.localScale = {x = 3, y = 3, z = 3} "
                   "return tostring(pools:Collect(c.transform)) .. c.transform.localScale.x .. "
                   "tostring(pools:Collect(Engine.GameObject.New('stray')))"),
              "true1false");
    EXPECT_NE(ErrorOf(*state, "pools:Collect(nil)").find("GameObject to collect cannot be null."),
              std::string::npos);
    // This t is not nil in Lua but its object is destroyed, so it gets the transform message
    // instead of the one for nil above.
    EXPECT_NE(ErrorOf(*state,
                      "local t = Engine.GameObject.New('gone').transform "
                      "Engine.Object.DestroyImmediate(t.gameObject) pools:Collect(t)")
                  .find("Transform to collect cannot be null."),
              std::string::npos);
    // Asynchronous: both waiting callers hear back in a later frame; a copy comes with the second form.
    Eval(*state,
         "pools:ClearPool() order = '' "
         "pools:InitPoolAsync('cell.template', 2, function() order = order .. 'a' end) "
         "pools:GetObjectFromPoolAsync('cell.template', true, 2, function(c) order = order .. c.name end) "
         "pools:InitPoolAsync('cell.template', 2)");
    EXPECT_EQ(Eval(*state, "return order .. tostring(pools:IsPoolExist('cell.template'))"), "false");
    Frames(50);
    // The callbacks ran in the order of the requests: 'a' first, then the copy's name. The third
    // request shows that the callback may be omitted.
    EXPECT_EQ(Eval(*state, "return order .. tostring(pools:IsPoolExist('cell.template'))"),
              "acell.templatetrue");
    EXPECT_EQ(Eval(*state, "pools:ClearPool() return pools:IsPoolExist('cell.template')"), "false");
}
