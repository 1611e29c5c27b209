// Every component type scene files may name writes back what it reads: Serialize of a component read from a
// sample gives the sample, for each registered type, so Instantiate copies every one of them whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Components.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "ui/HUDImage.h"

using nlohmann::json;

namespace {

// The objects the samples refer to, below the object under test ("./Text" and so on).
const char* kFixtureChildren = R"([
    {"name": "Text", "rect": true, "components": [{"type": "Text"}]},
    {"name": "Image", "rect": true, "components": [{"type": "Image"}]},
    {"name": "Raw", "rect": true, "components": [{"type": "RawImage"}]},
    {"name": "Button", "rect": true, "components": [{"type": "Button"}]},
    {"name": "Slider", "rect": true, "components": [{"type": "Slider"}]},
    {"name": "Toggle", "rect": true, "components": [{"type": "Toggle"}]},
    {"name": "Group", "components": [{"type": "ToggleGroup"}]},
    {"name": "Switch", "components": [{"type": "SwitchAccUIBehavior"}]},
    {"name": "RedDot", "components": [{"type": "RedDot"}]},
    {"name": "Rect", "rect": true},
    {"name": "Audio1", "components": [{"type": "AudioSource"}]},
    {"name": "Audio2", "components": [{"type": "AudioSource"}]},
    {"name": "HBar", "rect": true, "components": [{"type": "Scrollbar"}]},
    {"name": "Scroll", "rect": true, "components": [{"type": "ScrollRect"}]},
    {"name": "Cam", "components": [{"type": "Camera"}]}
])";

// Takes base by value, so a shared group of fields stays unchanged for its next user. update works
// on the top level only: a key found in both takes the value from more, and a nested object is
// replaced whole, not blended. The grid's sample, for example, keeps padding and childAlignment
// from layout and gains its own keys beside them.
json Merged(json base, const json& more) {
    base.update(more);
    return base;
}

// Fields away from every default, so a field Serialize leaves out shows.
std::map<std::string, json> Samples() {
    // A brace list of plain numbers becomes a JSON array. The samples use numbers that binary
    // fractions hold exactly, such as 0.5, 0.25 and 5.5, because the comparison is exact: 0.1 kept
    // in a float and widened again reads 0.10000000149 and would no longer equal the sample. New
    // samples should keep to such values.
    const json colour = {0.5, 0.25, 1, 0.75};
    // Shared by Selectable itself and by the types whose samples merge their own fields over it,
    // from Button to LoopImagedButton. Each of the five colours is different, so two of them
    // exchanged in reading or writing would show. A field added here has to be written by every
    // one of those types.
    const json selectable = {{"interactable", false},
                             {"transition", "None"},
                             {"navigation", "Horizontal"},
                             {"targetGraphic", "./Text"},
                             {"colors",
                              {{"normalColor", {0.5, 0.5, 0.5, 1}},
                               {"highlightedColor", {1, 0.5, 0.5, 1}},
                               {"pressedColor", {0.5, 1, 0.5, 1}},
                               {"selectedColor", {0.5, 0.5, 1, 1}},
                               {"disabledColor", {0.25, 0.25, 0.25, 0.5}},
                               {"colorMultiplier", 2},
                               {"fadeDuration", 0.25}}}};
    // Common to HUDImage and HUDText. A curve is a list of keys with four numbers each, and the
    // lists differ in length: two keys, one key and none. The empty one needs json::array(), since
    // empty braces would not make an array and the comparison tells the two apart.
    const json floating = {{"Width", 10},
                           {"Height", 20},
                           {"Offset", {1, 2}},
                           {"XOffsetCurve", {{0, 0, 0, 0}, {1, 1, 0, 0}}},
                           {"YOffsetCurve", {{0, 1, 0, 0}}},
                           {"AlphaCurve", {{0, 1, 0, 0}, {2, 0, 0, 0}}},
                           {"ScaleCurve", json::array()}};
    // Holds only what the line groups and the grid have in common. Spacing is left out because its
    // shape differs: one number for a line group, a pair for the grid. The four paddings are all
    // different, so exchanged sides would show.
    const json layout = {{"padding", {{"left", 1}, {"right", 2}, {"top", 3}, {"bottom", 4}}},
                         {"childAlignment", "LowerRight"}};
    const json line = Merged(layout, {{"spacing", 5},
                                      {"childForceExpandWidth", false},
                                      {"childForceExpandHeight", false},
                                      {"childControlWidth", false},
                                      {"childControlHeight", false},
                                      {"reverseArrangement", true}});
    // Stands under three type names, so Shadow, Outline and NicerOutline must all write exactly
    // these three keys. The distance has unequal parts and one negative sign, which shows swapped
    // axes or a lost sign.
    const json shadow = {
        {"effectColor", {1, 0, 0, 0.5}}, {"effectDistance", {2, -3}}, {"useGraphicAlpha", false}};
    const json text = {{"color", colour}, {"raycastTarget", false},    {"text", "hi"},
                       {"fontSize", 20},  {"alignment", "LowerRight"}, {"fontStyle", "BoldAndItalic"}};
    // A reference is a path from the object holding the component: "./Rect" is a fixture child,
    // "." that object itself, and null an unset reference. A sample must be a state the component
    // can keep, or clamping would change it: the Slider's 3 is whole and lies within 1 to 5, the
    // Scrollbar's 0.25 is the second of five even steps from 0 to 1, and the Dropdown's 1 picks
    // the second of two options. Asset names must survive with no such asset loaded, as the tests
    // using these samples load none.
    return {
        {"Shadow", shadow},
        {"Outline", shadow},
        {"NicerOutline", shadow},
        {"EmojiText", Merged(text, {{"atlas", "emoji.png"}})},
        {"ContentSizeFitter", {{"horizontalFit", "MinSize"}, {"verticalFit", "PreferredSize"}}},
        {"HorizontalLayoutGroup", line},
        {"VerticalLayoutGroup", line},
        {"GridLayoutGroup", Merged(layout, {{"startCorner", "LowerRight"},
                                            {"startAxis", "Vertical"},
                                            {"cellSize", {10, 20}},
                                            {"spacing", {3, 4}},
                                            {"constraint", "FixedRowCount"},
                                            {"constraintCount", 3}})},
        {"LayoutElement",
         {{"ignoreLayout", true},
          {"minWidth", 1},
          {"minHeight", 2},
          {"preferredWidth", 3},
          {"preferredHeight", 4},
          {"flexibleWidth", 5},
          {"flexibleHeight", 6},
          {"layoutPriority", 2}}},
        {"Scrollbar", Merged(selectable, {{"handleRect", "./Rect"},
                                          {"direction", "BottomToTop"},
                                          {"size", 0.5},
                                          {"numberOfSteps", 5},
                                          {"value", 0.25}})},
        {"ScrollRect",
         {{"content", "./Rect"},
          {"viewport", "./Image"},
          {"horizontal", false},
          {"vertical", false},
          {"movementType", "Clamped"},
          {"elasticity", 0.5},
          {"inertia", false},
          {"decelerationRate", 0.25},
          {"scrollSensitivity", 2},
          {"horizontalScrollbar", "./HBar"},
          {"verticalScrollbar", nullptr},
          {"horizontalScrollbarVisibility", "AutoHide"},
          {"verticalScrollbarVisibility", "AutoHideAndExpandViewport"},
          {"horizontalScrollbarSpacing", -3.0},
          {"verticalScrollbarSpacing", 4.0}}},
        {"RectMask2D", {{"softness", {6.0, 2.0}}}},
        {"LoopScrollRect",
         {{"content", "./Rect"},
          {"viewport", "./Image"},
          {"horizontal", true},
          {"vertical", false},
          {"movementType", "Unrestricted"},
          {"elasticity", 0.5},
          {"inertia", false},
          {"decelerationRate", 0.25},
          {"scrollSensitivity", 2},
          {"horizontalScrollbar", "./HBar"},
          {"verticalScrollbar", nullptr},
          {"prefabSource", {{"prefab", "./Text"}}},
          {"totalCount", 120},
          {"reverseDirection", true},
          {"rubberScale", 0.5},
          {"cellsPerRow", 3},
          {"spacing", {4, 6}},
          {"padding", {{"left", 1}, {"right", 2}, {"top", 3}, {"bottom", 4}}},
          {"horizontalScrollbarVisibility", "AutoHideAndExpandViewport"},
          {"verticalScrollbarVisibility", "AutoHide"},
          {"horizontalScrollbarSpacing", -3},
          {"verticalScrollbarSpacing", 2},
          {"separators", {"./Rect", "./Image"}},
          {"separatorIndexes", {5, -1}},
          {"cells", json::array()}}},
        {"Canvas",
         {{"sortingOrder", 3},
          {"renderMode", "ScreenSpaceCamera"},
          {"worldCamera", "./Cam"},
          {"planeDistance", 50.0},
          {"scaleFactor", 2.0}}},
        {"CanvasScaler",
         {{"uiScaleMode", "ConstantPixelSize"},
          {"referenceResolution", {720.0, 1280.0}},
          {"matchWidthOrHeight", 0.5},
          {"scaleFactor", 2.0}}},
        {"Camera",
         {{"orthographic", true},
          {"orthographicSize", 3.0},
          {"fieldOfView", 45.0},
          {"nearClipPlane", 0.5},
          {"farClipPlane", 200.0},
          {"depth", 2.0},
          {"backgroundColor", {0.0, 0.5, 1.0, 1.0}},
          {"cullingMask", 5}}},
        {"CanvasGroup",
         {{"alpha", 0.5}, {"interactable", false}, {"blocksRaycasts", false}, {"ignoreParentGroups", true}}},
        {"Text", text},
        {"Image",
         {{"color", colour},
          {"raycastTarget", false},
          {"sprite", "bg.png"},
          {"fillAmount", 0.5},
          {"picture", nullptr}}},
        {"RawImage", {{"color", colour}, {"raycastTarget", false}, {"texture", nullptr}}},
        {"RigGraphic",
         {{"color", colour},
          {"raycastTarget", false},
          {"rigData", ""},
          {"rig", {{"bones", {{{"name", "root"}}}}}},
          {"animation", "animation"},
          {"loop", false},
          {"timeScale", 0.5}}},
        {"Selectable", selectable},
        {"Button", selectable},
        {"Slider", Merged(selectable, {{"fillRect", "./Rect"},
                                       {"handleRect", "./Image"},
                                       {"direction", "TopToBottom"},
                                       {"minValue", 1},
                                       {"maxValue", 5},
                                       {"wholeNumbers", true},
                                       {"value", 3}})},
        {"Toggle",
         Merged(
             selectable,
             {{"toggleTransition", "None"}, {"graphic", "./Image"}, {"group", "./Group"}, {"isOn", true}})},
        {"ToggleGroup", {{"allowSwitchOff", true}}},
        {"Dropdown", Merged(selectable, {{"template", "./Rect"},
                                         {"captionText", "./Text"},
                                         {"captionImage", "./Image"},
                                         {"itemText", "./Text"},
                                         {"itemImage", nullptr},
                                         {"options",
                                          {{{"text", "one"}, {"image", "a.png"}, {"picture", nullptr}},
                                           {{"text", "two"}, {"image", ""}, {"picture", nullptr}}}},
                                         {"value", 1}})},
        {"ToggledDropdown", Merged(selectable, {{"template", "./Rect"},
                                                {"captionText", "./Text"},
                                                {"captionImage", "./Image"},
                                                {"itemText", "./Text"},
                                                {"itemImage", nullptr},
                                                {"options",
                                                 {{{"text", "one"}, {"image", "a.png"}, {"picture", nullptr}},
                                                  {{"text", "two"}, {"image", ""}, {"picture", nullptr}}}},
                                                {"value", 1},
                                                {"marker", "./Toggle"}})},
        {"EventSystem",
         {{"pixelDragThreshold", 4},
          {"sendNavigationEvents", false},
          {"firstSelectedGameObject", "./Button"}}},
        {"AudioSource", {{"clip", "click.wav"}, {"mute", true}, {"loop", true}, {"volume", 0.5}}},
        {"Animation",
         {{"clip", "idle"},
          {"playAutomatically", false},
          {"clips",
           {{{"name", "idle"},
             {"wrapMode", "Loop"},
             {"curves",
              {{{"path", "Rect"}, {"property", "localPosition.x"}, {"keys", {{0, 0, 0, 0}, {1, 2, 0, 0}}}}}},
             {"events", {{{"time", 0.5}, {"function", "Hit"}, {"parameter", "p"}}}}}}}}},
        {"MeshRenderer", {{"sortingOrder", 2}, {"sortingLayerName", "UI"}}},
        {"PolygonCollider2D", {{"offset", {1.5, -2}}, {"points", {{0, 0}, {10, 0.5}, {-4, 8}}}}},
        {"AudioMgr", {{"sourcePool", {"./Audio1", "./Audio2"}}}},
        {"HotFixUIBehavior",
         {{"sliderProgress", "./Slider"},
          {"labelProgress", "./Text"},
          {"_bg", "./Raw"},
          {"percentText", "./Text"},
          {"downloadSure", "./Cam"},
          {"downloadText", "./Text"},
          {"sure", "./Button"},
          {"cancel", nullptr},
          {"tipsPanel", "./Cam"},
          {"TipsPanel_Btn", "./Button"},
          {"tipsText", "./Text"},
          {"hf_bg", "./Image"},
          {"hf_fill", "./Image"},
          {"hf_load", "./Cam"},
          {"hf_iosload", nullptr},
          {"isShowTips", false},
          {"speed", 3}}},
        {"SwitchAccUIBehavior",
         {{"sliderProgress", "./Slider"},
          {"labelProgress", "./Text"},
          {"cameraObj", "./Cam"},
          {"canvasObj", "."},
          {"panel_hor", "./Rect"},
          {"panel_ver", nullptr}}},
        {"AccountSwitchManager", {{"ui", "./Switch"}}},
        {"ScrollRectItem",
         {{"itemBtn", "./Button"},
          {"imgIconBack", "./Image"},
          {"imgFrame", nullptr},
          {"imgIcon", "./Image"},
          {"labelNum", "./Text"},
          {"imgSelected", nullptr}}},
        {"SliderText", {{"text", "./Text"}}},
        {"CameraAnimationManager", {{"m_cameraObj", "./Cam"}}},
        {"IPadFit", {{"target", "./Rect"}}},
        {"IpadFitMgr", {{"zhedang_up", "./Cam"}, {"zhedang_down", nullptr}}},
        {"CubeClass", {{"size", 2}, {"color", {1, 0, 0, 1}}}},
        {"ToggleEnable", {{"Type", 1}}},
        {"UIFollowTarget",
         {{"target", "./Rect"},
          {"gameCamera", "./Cam"},
          {"uiCamera", nullptr},
          {"disableIfInvisible", false},
          {"destroyWithTarget", false}}},
        {"SliderSize", {{"size", true}}},
        {"UserGuidance",
         {{"isShowAnim", false},
          {"handTrans", "./Rect"},
          {"circleTrans", "./Image"},
          {"dialogLeft", "./Text"},
          {"dialogright", nullptr},
          {"skipCount", 4}}},
        {"RedDot",
         {{"rootName", "r"},
          {"dotName", "d"},
          {"parentName", "p"},
          {"isLeaf", true},
          {"triggerIds", {1, 2}}}},
        {"HUDImage", Merged(floating, {{"Sprite", "hp.png"}, {"spriteObject", nullptr}})},
        {"HUDText",
         Merged(floating, {{"FontSize", 20}, {"Font", "wqy"}, {"Alignment", 1}, {"FontStyle", 2}})},
        {"ComplexButton",
         {{"mainTgl", "./Toggle"},
          {"mainSlider", "./Slider"},
          {"lockBtn", "./Button"},
          {"normalBtn", nullptr},
          {"foreBtn", "./Button"},
          {"overlayBtn", nullptr},
          {"redDot", "./RedDot"},
          {"labels", {"./Text", nullptr}},
          {"imgs", {"./Image"}},
          {"objs", {"./Cam", "."}}}},
        {"ConsecutiveReactButton", Merged(selectable, {{"reactOnce", true}, {"reactInterval", 0.5}})},
        {"SmallToggleGroup", {{"fadeTime", 0.5}, {"moveTime", 0.25}}},
        {"LoopImagedButton", Merged(selectable, {{"images", {"./Image", nullptr}}})},
        {"PolygonImage",
         {{"color", colour},
          {"raycastTarget", false},
          {"sprite", "bg.png"},
          {"fillAmount", 0.5},
          {"picture", nullptr},
          {"root", "./Rect"}}},
        {"Console4Build",
         {{"isLimitedCount", false},
          {"numMaxCount", 12},
          {"switchKeyCode", "Backspace"},
          {"isEnabledByShakeDevice", false},
          {"shakeMagnitude", 5.5}}},
        {"IDebugger", {{"OnMemoryGUI", true}, {"_updateInterval", 0.25}}},
        {"ShowFPS", {{"_updateInterval", 1}, {"_rect", {10, 20, 300, 40}}}},
        {"CircleList",
         {{"CenterX", 10},
          {"CenterY", -20},
          {"RadiusX", 300},
          {"RadiusY", 200},
          {"MinScale", 0.5},
          {"MaxScale", 1.5},
          {"Speed", 4},
          {"InertiaTime", 3},
          {"AdjustArg", 0.75},
          {"OriginalRotation", 0.25},
          {"IsAutoMove", false},
          {"IsNearby", true}}},
        {"RegularScrollRect",
         {{"_scrType", 1},
          {"scroll", "./Scroll"},
          {"sizeScale", 0.5},
          {"moveSpeed", 4},
          {"clickButton", false},
          {"scale", false},
          {"regular", false},
          {"showNum", 3},
          {"moveRatio", 0.25}}},
    };
}

// Types whose components carry no document fields: they write nothing.
const char* kNoFields[] = {"GraphicRaycaster",
                           "GridSizeFitter",
                           "StandaloneInputModule",
                           "CustomStandaloneInputModule",
                           "LogManager",
                           "demo",
                           "Main",
                           "MonoStub",
                           "IResourcesManager",
                           "LuaLooper",
                           "SoundButtonExtension",
                           "Xiao7Controller",
                           "IosSDKController",
                           "AndroidSDKController",
                           "IAPManager",
                           "SortingOrderDynamitor",
                           "Rotate",
                           "CopyRectTransform",
                           "CopyRectTransformItem",
                           "AwakePlayAni",
                           "AwakeAlphaAnime",
                           "Draggable"};

// The tests go through two helpers: Build turns a type name and fields into a live component, and
// Written turns a component back into fields. A round trip is Written(Build(type, fields)).
// GoogleTest makes a new fixture object for each test, but trees built within one test stay beside
// each other, because Build never destroys an earlier one.
class ComponentRoundTrip : public ::testing::Test {
protected:
    // Must come before any Build, which finds types by name, and before the walk over the
    // registry's names. It runs once per test, so registering the same types again in one process
    // has to be harmless.
    void SetUp() override { App::RegisterAllComponents(); }
    // Made before SetUp and gone only after the test body, so it spans every tree the test builds.
    Engine::World world;

    // An inert tree (no hooks run) with the component under test on its top object.
    Engine::Component& Build(const std::string& type, const json& fields) {
        // The components entry needs its extra braces to become an array holding one object. The
        // fixture children are parsed anew on each call, so each tree has its own set of targets
        // and every "./" path of a sample finds its object below Top, whichever type is under
        // test.
        json node = {{"name", "Top"},
                     {"rect", true},
                     {"components", {{{"type", type}, {"fields", fields}}}},
                     {"children", json::parse(kFixtureChildren)}};
        Engine::GameObject* top = Engine::SceneLoader::BuildTemplate(node);
        Engine::Component* c = top ? top->GetComponentByName(type) : nullptr;
        // Build returns a reference, so it cannot use ASSERT macros, which need a void function.
        // GoogleTest reports the exception as a failure of the running test and leaves its body,
        // so the types after this one go unchecked in that run.
        if (!c) throw std::runtime_error("no " + type + " built");
        return *c;
    }
    static json Written(const Engine::Component& c) {
        // Rooting the context at the component's own object makes references come out as paths
        // from there. That is why the same sample can be compared with an original and with a copy
        // living in another tree.
        Engine::SceneSaveContext context(&c.gameObject());
        // Starts as an empty object because a default json is null. A component that writes
        // nothing must give {}, the value the types without fields are compared with, and null
        // does not equal {}.
        json fields = json::object();
        c.Serialize(fields, context);
        return fields;
    }
};

}  // namespace

TEST_F(ComponentRoundTrip, EveryRegisteredTypeWritesBackWhatItReads) {
    // Samples returns a fresh map, so the entries added next stay within this test. Assigning
    // through the index also overwrites: a type listed both in Samples and in kNoFields would lose
    // its sample and be compared with {}.
    auto samples = Samples();
    for (const char* type : kNoFields) samples[type] = json::object();
    // Walks the registry and not the samples, so a newly registered type cannot slip by untested.
    // The reverse is not noticed here: a sample whose type is not registered is simply never
    // looked up.
    for (const std::string& type : Engine::ComponentRegistry::Names()) {
        SCOPED_TRACE(type);
        auto it = samples.find(type);
        if (it == samples.end()) {
            // A non-fatal failure followed by continue, so one run names every type that lacks a
            // sample and still checks the others. Going on without the continue would dereference
            // the end iterator.
            ADD_FAILURE() << type
                          << " is registered without a sample here: give it one (its fields away from "
                          << "their defaults) or list it among the types without fields";
            continue;
        }
        // Read the sample, write it: the same fields.
        EXPECT_EQ(Written(Build(type, it->second)), it->second);
        // A default component's fields read back and written again are the same too.
        json defaults = Written(Build(type, json::object()));
        // Both checks compare whole documents, so a key too many fails just like a missing one,
        // and a field newly written by Serialize needs a place in its sample. Numbers compare by
        // value, so 3 equals 3.0. This second check has no fixed expectation: it asks only that
        // the defaults, with their unset references and empty lists, read back to themselves.
        EXPECT_EQ(Written(Build(type, defaults)), defaults);
    }
}

TEST_F(ComponentRoundTrip, ACopyOfEveryTypeHasTheSameFields) {
    // Only types with a sample are copied. Those in kNoFields are not added here, as they have no
    // fields that could differ.
    auto samples = Samples();
    for (const auto& [type, fields] : samples) {
        // Build throws for a type it cannot make, which would end the whole test, so a sample
        // without a registered type is passed over.
        if (!Engine::ComponentRegistry::Has(type)) continue;
        SCOPED_TRACE(type);
        Engine::Component& original = Build(type, fields);
        // Copies from the top object down, so the fixture children come along and each "./" path
        // has a counterpart inside the copy. A reference left pointing into the original tree
        // would not be written as the sample's path.
        Engine::GameObject& copy = Engine::Instantiate(original.gameObject());
        Engine::Component* counterpart = copy.GetComponentByName(type);
        // Fatal, since the pointer is dereferenced right after it.
        ASSERT_NE(counterpart, nullptr);
        // Written relative to each tree: the copy's references point into the copy as the original's do.
        EXPECT_EQ(Written(*counterpart), fields);
        // Removes the copy at once, so copies do not pile up in the world over the loop. The
        // original stays until the test ends.
        Engine::Object::DestroyImmediate(&copy);
    }
}

// Covers what the samples cannot: assets handed over as pointers by code, with no document to name
// them in. The samples leave picture and texture null for this reason. The copy must hold the very
// same asset objects, not equal ones.
TEST_F(ComponentRoundTrip, AssetsCodeGaveAreTheSameInTheCopy) {
    // The sprite is built on the texture, so the texture is declared first and, as locals end in
    // reverse order, outlives it.
    Engine::Texture texture("bg.png", "", 4, 4);
    Engine::Sprite sprite(texture);
    Engine::AudioClip clip("click.wav", "");
    auto& original = Engine::GameObject::Create("Original", nullptr, true);
    original.AddComponent<Engine::UI::RawImage>().texture = &texture;
    // Placed on a child, so the copy is checked below its top object as well.
    Engine::GameObject::Create("Picture", &original, true).AddComponent<Engine::UI::Image>().picture =
        &sprite;
    original.AddComponent<HUDImage>().Sprite = &sprite;
    original.AddComponent<Engine::AudioSource>().SetClip(&clip);
    Engine::GameObject& copy = Engine::Instantiate(original);
    // Compares addresses. A copied texture with the same name and size would fail.
    EXPECT_EQ(copy.GetComponent<Engine::UI::RawImage>()->texture.get(), &texture);
    EXPECT_EQ(copy.transform().Find("Picture")->gameObject().GetComponent<Engine::UI::Image>()->picture.get(),
              &sprite);
    EXPECT_EQ(copy.GetComponent<HUDImage>()->Sprite.get(), &sprite);
    EXPECT_EQ(copy.GetComponent<Engine::AudioSource>()->clip(), &clip);
}
