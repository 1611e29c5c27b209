// The dropdown from scripts: its options (texts, option data, pictures), value and event, the list shown
// and hidden, and the option data class.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/DropdownScene.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;
using namespace UiTest;

TEST(DropdownApi, ScriptsSetTheOptionsAndTheValueAndHearTheChange) {
    DropdownScene<> d;
    auto state = LuaTest::BoundState();
    EXPECT_EQ(Eval(*state,
                   "dd = Engine.GameObject.Find('Dropdown'):GetComponent('Dropdown') "
                   "heard = {} dd.onValueChanged:AddListener(function(v) heard[#heard + 1] = v end) "
                   "return dd.options.Count .. ' ' .. dd.options[1].text .. ' ' .. dd.value"),
              "3 B 0");
    EXPECT_EQ(Eval(*state,
                   "dd:ClearOptions() "
                   "dd:AddOptions({'x', Engine.UI.Dropdown.OptionData.New('y', 'y.png')}) "
                   "dd:AddOptions(dd.options) "
                   "dd.value = 99 "
                   "local o = dd.options[3] "
                   "return dd.options.Count .. ' ' .. dd.value .. ' ' .. #heard .. ' ' .. heard[1] .. ' ' .. "
                   "o.text .. ' ' .. o.image .. ' ' .. dd.captionText.text"),
              "4 3 1 3 y y.png y");
    EXPECT_EQ(d.dropdown->options.size(), 4u);
    EXPECT_EQ(d.caption->text, "y");
    EXPECT_EQ(d.changes, (std::vector<int>{3}));

    // Replacing the list; the value stays clamped into it without an event.
    EXPECT_EQ(Eval(*state,
                   "dd.options = {'p', 'q'} dd:SetValueWithoutNotify(1) "
                   "return dd.captionText.text .. ' ' .. #heard"),
              "q 1");
    EXPECT_NE(ErrorOf(*state, "dd:AddOptions({1, 2})").find("option 1"), std::string::npos);
    EXPECT_NE(ErrorOf(*state, "dd.options = 5").find("options expected"), std::string::npos);
    EXPECT_EQ(d.dropdown->options.size(), 2u);

    // Shown and hidden from a script.
    EXPECT_EQ(Eval(*state, "dd:Show() return tostring(dd.IsExpanded) .. ' ' .. tostring(dd.template ~= nil)"),
              "true true");
    EXPECT_TRUE(d.dropdown->IsExpanded());
    EXPECT_EQ(Eval(*state, "dd:Hide() return tostring(dd.IsExpanded)"), "false");
    EXPECT_EQ(d.dropdown->blocker(), nullptr);

    // An event a script made and assigned is the one the dropdown raises.
    EXPECT_EQ(Eval(*state,
                   "local e = Engine.Events.EventInt.New() mine = -1 "
                   "e:AddListener(function(v) mine = v end) dd.onValueChanged = e dd.value = 0 "
                   "return mine .. ' ' .. #heard"),
              "0 1");
    state->Dispose();
}
