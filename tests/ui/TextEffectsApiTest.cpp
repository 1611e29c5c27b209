// Drawing members from scripts: text alignment and style, shadows and outlines (also the nicer one),
// rectangle masks, emoji labels as texts, and an image's sprite as an object or an asset name.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/ui/Effects.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Widgets.h"
#include "lua/LuaTestSupport.h"
#include "ui/EmojiText.h"
#include "ui/NicerOutline.h"
#include "ui/TextEffectsApi.h"

using LuaTest::Eval;
namespace EUI = Engine::UI;

// Runs Lua chunks against native UI components and checks that what a script writes arrives in the
// same C++ objects. Two named objects are built first, "Label" with the text and outline and "Box"
// with the shadow, image and mask. The script finds them by name, sets members and returns a
// string of what it reads back; the C++ references kept from creation then show the native side.
TEST(TextEffectsApi, ScriptsSetAlignmentStyleEffectsAndSprites) {
    Engine::World world;
    auto& go = Engine::GameObject::Create("Label", nullptr, true);
    auto& emoji = go.AddComponent<EmojiText>();
    auto& outline = go.AddComponent<NicerOutline>();
    auto& shadow = Engine::GameObject::Create("Box", nullptr, true).AddComponent<EUI::Shadow>();
    auto& image = shadow.gameObject().AddComponent<EUI::Image>();
    shadow.gameObject().AddComponent<EUI::RectMask2D>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterTextEffects});
    // "Label" was given only an EmojiText and a NicerOutline, yet the lookups for 'Text' and
    // 'Shadow' must succeed: a component is also found under the name of a more general type.
    EXPECT_EQ(Eval(*state,
                   "local t = Engine.GameObject.Find('Label'):GetComponent('EmojiText') "
                   "t.alignment = Engine.UI.TextAnchor.LowerRight t.fontStyle = Engine.FontStyle.Bold "
                   "t.text = 'hi [smile]' "
                   "local o = Engine.GameObject.Find('Label'):GetComponent('NicerOutline') "
                   "o.effectDistance = Engine.Vector2.New(2, -3) o.useGraphicAlpha = false "
                   "local box = Engine.GameObject.Find('Box') "
                   "local s = box:GetComponent('Shadow') s.effectColor = Engine.Color.New(0, 0, 1, 1) "
                   "local i = box:GetComponent('Image') i.sprite = 'icon.png' "
                   "return tostring(box:GetComponent('RectMask2D') ~= nil) .. ' ' .. i.sprite .. ' ' .. "
                   "tostring(Engine.GameObject.Find('Label'):GetComponent('Text') ~= nil) .. ' ' .. "
                   "tostring(Engine.GameObject.Find('Label'):GetComponent('Shadow') ~= nil)"),
              "true icon.png true true");
    EXPECT_EQ(emoji.alignment, EUI::TextAnchor::LowerRight);
    EXPECT_EQ(emoji.fontStyle, EUI::FontStyle::Bold);
    EXPECT_EQ(emoji.text, "hi [smile]");
    EXPECT_EQ(outline.effectDistance.y, -3);
    EXPECT_FALSE(outline.useGraphicAlpha);
    EXPECT_EQ(shadow.effectColor.b, 1);
    EXPECT_EQ(image.sprite, "icon.png");
    // Assigning nil clears the sprite to an empty name on the native side, and that empty name
    // reads back as nil rather than as an empty string.
    EXPECT_EQ(Eval(*state,
                   "local i = Engine.GameObject.Find('Box'):GetComponent('Image') i.sprite = nil "
                   "return tostring(i.sprite)"),
              "nil");
    EXPECT_TRUE(image.sprite.empty());
    state->Dispose();
}
