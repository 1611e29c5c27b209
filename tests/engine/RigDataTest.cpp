// Rig documents: a full document read back field by field, bones put parents first, and a table of
// documents refused with the place and the fault named.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/rig/RigData.h"

using namespace Engine::Rig;

namespace {

// "hand" comes before its parent "arm", and "arm" after its own parent "root", so a reader that
// kept the document's order would fail the index checks. Several fields are left out on purpose of
// the default checks: "root" has only a name, "body" has no size and "glove" no colour.
const char* kRig = R"({
  "bones": [
    {"name": "hand", "parent": "arm", "x": 30, "rotation": 45},
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 5, "rotation": 90, "scaleX": 2, "scaleY": 0.5}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body.png", "color": [1, 0.5, 0.25]},
    {"name": "glove", "bone": "hand", "attachment": "glove.png", "width": 16, "height": 8}
  ],
  "animations": {
    "wave": {"duration": 1.5,
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 30}],
                        "translate": [{"time": 0.5, "x": 1, "y": 2}],
                        "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]}},
      "slots": {"glove": {"color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}]}}},
    "still": {"duration": 0}
  }
})";

}  // namespace

// The document lists hand, root, arm; the result holds root at 0, arm at 1 and hand at 2. A parent
// is stored as an index into this reordered list, with -1 for none, so in this rig each parent's
// index is below its child's.
TEST(RigData, ReadsBonesSlotsAndAnimationsWithParentsFirst) {
    RigData rig = ParseRigData(kRig);
    ASSERT_EQ(rig.bones.size(), 3u);
    EXPECT_EQ(rig.bones[0].name, "root");
    EXPECT_EQ(rig.bones[1].name, "arm");
    EXPECT_EQ(rig.bones[2].name, "hand");
    EXPECT_EQ(rig.bones[0].parent, -1);
    EXPECT_EQ(rig.bones[1].parent, 0);
    EXPECT_EQ(rig.bones[2].parent, 1);
    const BoneData& arm = rig.bones[1];
    EXPECT_FLOAT_EQ(arm.x, 10);
    EXPECT_FLOAT_EQ(arm.y, 5);
    EXPECT_FLOAT_EQ(arm.rotation, 90);
    EXPECT_FLOAT_EQ(arm.scaleX, 2);
    EXPECT_FLOAT_EQ(arm.scaleY, 0.5f);
    // A scale left out must read as 1; 0 would shrink the bone to nothing.
    EXPECT_FLOAT_EQ(rig.bones[0].scaleX, 1);  // defaults

    ASSERT_EQ(rig.slots.size(), 2u);
    // Slots keep the document's order but point at bones by their reordered index. "root" is
    // second in the document and 0 in the result, so the expected value is looked up by name.
    EXPECT_EQ(rig.slots[0].bone, rig.FindBone("root"));
    EXPECT_EQ(rig.slots[1].bone, rig.FindBone("hand"));
    EXPECT_EQ(rig.slots[0].attachment, "body.png");
    // Three numbers give an opaque colour: alpha is filled in as 1.
    EXPECT_EQ(rig.slots[0].color, (Engine::Color{1, 0.5f, 0.25f, 1}));
    // A slot without a colour is opaque white.
    EXPECT_EQ(rig.slots[1].color, (Engine::Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(rig.slots[1].width, 16);
    // A size left out reads as 0, a value the reader also takes as valid, since only negative
    // sizes are refused.
    EXPECT_FLOAT_EQ(rig.slots[0].width, 0);

    const RigAnimation* wave = rig.FindAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->duration, 1.5f);
    // An animation holds entries only for the bones it keys, one of the three here. The position
    // in this list is therefore not a bone index; the entry's own bone field gives that.
    ASSERT_EQ(wave->bones.size(), 1u);
    EXPECT_EQ(wave->bones[0].bone, rig.FindBone("arm"));
    EXPECT_EQ(wave->bones[0].rotate.size(), 2u);
    EXPECT_EQ(wave->bones[0].translate.size(), 1u);
    // Index 1 is the second key, at time 1, with x 2 and y 3.
    EXPECT_FLOAT_EQ(wave->bones[0].scale[1].y, 3);
    ASSERT_EQ(wave->slots.size(), 1u);
    EXPECT_EQ(wave->slots[0].slot, rig.FindSlot("glove"));
    EXPECT_FLOAT_EQ(wave->slots[0].color[1].color.a, 0);
    // A duration of 0 with no keyed bones or slots is valid; the table below refuses only a
    // missing or negative duration.
    EXPECT_NE(rig.FindAnimation("still"), nullptr);
    EXPECT_EQ(rig.FindAnimation("none"), nullptr);
}

// JSON text has no way to write NaN or infinity, so these values are put into a parsed document
// and given to RigDataFromJson directly. ParseRigData, which takes text, could not be handed them.
TEST(RigData, RefusesNonFiniteNumbersOfADocumentBuiltInCode) {
    nlohmann::json document = nlohmann::json::parse(R"({"bones": [{"name": "a"}]})");
    // Assigning through the key adds "rotation" to the bone, which had only a name.
    document["bones"][0]["rotation"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(RigDataFromJson(document), RigDataError);
    document["bones"][0]["rotation"] = std::numeric_limits<double>::infinity();
    // EXPECT_THROW checks the type alone; catching the error here lets its text be compared as
    // well.
    try {
        RigDataFromJson(document);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test;
        // it does not throw, so the catch below never sees it.
        FAIL();
    } catch (const RigDataError& e) {
        EXPECT_STREQ(e.what(), "bone \"a\": \"rotation\" is not a finite number");
    }
}

TEST(RigData, TheDemoTapCircleReads) {
    // The path starts from the source directory, so the test does not depend on where it is run. A
    // file that can't be opened gives an empty text, which then fails as a document that is not
    // JSON.
    std::ifstream in(std::string(VANTRA_SOURCE_DIR) + "/demo/assets/ui/circle.rig.json");
    // The extra parentheses around the first iterator keep this line from being read as the
    // declaration of a function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RigData rig = ParseRigData(text);
    const RigAnimation* tap = rig.FindAnimation("animation");  // what the guidance mask plays on each tap
    ASSERT_NE(tap, nullptr);
    EXPECT_GT(tap->duration, 0);
    // at() throws on a rig without slots, where [] would be undefined behaviour.
    EXPECT_EQ(rig.slots.at(0).attachment, "ring.png");
    EXPECT_EQ(rig.slots.at(0).color.a, 0);  // hidden until tapped
}

struct BadRig {
    // Also becomes the test's name once characters other than letters and digits turn into
    // underscores, so two rows must still differ after that change.
    const char* what;
    const char* document;
    // The place comes first, then a colon and the fault. The place narrows from the outside in, as
    // in: animation "go" bone "a" rotate key 0. A bone is placed by its name, or by its index when
    // the name is missing or empty. A cycle is spelled out from the bone being checked, so "c"
    // below the cycle of "a" and "b" starts its own path.
    const char* message;  // the whole error text
};

// Empty because it only ties the suite to its row type, which GetParam returns.
class RigDataRefuses : public ::testing::TestWithParam<BadRig> {};

// Runs once for each row of the table below. The whole message is compared, so rewording an error
// in the reader means changing its rows here too.
TEST_P(RigDataRefuses, NamingThePlaceAndTheFault) {
    try {
        ParseRigData(GetParam().document);
        // Without this line a document that was wrongly accepted would pass the test, as the only
        // other check sits in the catch.
        FAIL() << "read without an error";
    } catch (const RigDataError& e) {
        // Wrapping what() in a string compares the characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// 1e39 is a finite double but no float (JSON text itself holds only finite numbers).
INSTANTIATE_TEST_SUITE_P(
    Table, RigDataRefuses,
    ::testing::Values(
        BadRig{"not json", "{bones", "rig: the document is not JSON"},
        BadRig{"not an object", "[1]", "rig: the document is not an object"},
        BadRig{"no bones", "{}", "rig: \"bones\" is missing"},
        BadRig{"bones not an array", R"({"bones": {}})", "rig: \"bones\" is not an array"},
        BadRig{"bone without a name", R"({"bones": [{"x": 1}]})", "bone 0: \"name\" is missing"},
        BadRig{"bone name empty", R"({"bones": [{"name": ""}]})",
               "bone 0: \"name\" is not a non-empty string"},
        BadRig{"bone named twice", R"({"bones": [{"name": "a"}, {"name": "a"}]})",
               "bone \"a\": is named twice"},
        BadRig{"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})",
               "bone \"a\": parent \"b\" is not a bone"},
        BadRig{"own parent", R"({"bones": [{"name": "a", "parent": "a"}]})",
               "bone \"a\": its parents form a cycle (\"a\" -> \"a\")"},
        BadRig{"cycle of two", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
               "bone \"a\": its parents form a cycle (\"a\" -> \"b\" -> \"a\")"},
        BadRig{"below a cycle",
               R"({"bones": [{"name": "c", "parent": "a"}, {"name": "a", "parent": "b"},
                             {"name": "b", "parent": "a"}]})",
               "bone \"c\": its parents form a cycle (\"c\" -> \"a\" -> \"b\" -> \"a\" -> \"b\")"},
        BadRig{"rotation a string", R"({"bones": [{"name": "a", "rotation": "90"}]})",
               "bone \"a\": \"rotation\" is not a number"},
        BadRig{"x beyond a float", R"({"bones": [{"name": "a", "x": 1e39}]})",
               "bone \"a\": \"x\" is not a finite number"},
        BadRig{"scale beyond a float", R"({"bones": [{"name": "a", "scaleY": -1e300}]})",
               "bone \"a\": \"scaleY\" is not a finite number"},
        BadRig{"slot without a bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s"}]})",
               "slot \"s\": \"bone\" is missing"},
        BadRig{"slot on an unknown bone",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})",
               "slot \"s\": bone \"b\" is not a bone"},
        BadRig{
            "slot named twice",
            R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}, {"name": "s", "bone": "a"}]})",
            "slot \"s\": is named twice"},
        BadRig{"slot colour short",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": [1, 1]}]})",
               "slot \"s\": \"color\" is not an array of 3 or 4 numbers"},
        BadRig{"slot negative width",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "width": -1}]})",
               "slot \"s\": \"width\" and \"height\" may not be negative"},
        BadRig{"animation without duration", R"({"bones": [{"name": "a"}], "animations": {"go": {}}})",
               "animation \"go\": \"duration\" is missing"},
        BadRig{"negative duration", R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": -1}}})",
               "animation \"go\": \"duration\" is negative"},
        BadRig{"animation of an unknown bone",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1, "bones": {"b": {}}}}})",
               "animation \"go\" bone \"b\": is not a bone"},
        BadRig{"animation of an unknown slot",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1, "slots": {"s": {}}}}})",
               "animation \"go\" slot \"s\": is not a slot"},
        BadRig{"key without time",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1,
                   "bones": {"a": {"rotate": [{"angle": 1}]}}}}})",
               "animation \"go\" bone \"a\" rotate key 0: \"time\" is missing"},
        BadRig{"translate key without y",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1,
                   "bones": {"a": {"translate": [{"time": 0, "x": 1}]}}}}})",
               "animation \"go\" bone \"a\" translate key 0: \"y\" is missing"},
        BadRig{"keys out of order",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1,
                   "bones": {"a": {"scale": [{"time": 0.5, "x": 1, "y": 1}, {"time": 0.2, "x": 1, "y": 1}]}}}}})",
               "animation \"go\" bone \"a\" scale key 1: comes before the key ahead of it"},
        BadRig{"key time negative",
               R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": 1,
                   "bones": {"a": {"rotate": [{"time": -0.1, "angle": 1}]}}}}})",
               "animation \"go\" bone \"a\" rotate key 0: \"time\" is negative"},
        BadRig{"colour key without colour",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
                   "animations": {"go": {"duration": 1, "slots": {"s": {"color": [{"time": 0}]}}}}})",
               "animation \"go\" slot \"s\" color key 0: \"color\" is missing"},
        BadRig{"colour key infinite",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
                   "animations": {"go": {"duration": 1, "slots": {"s": {"color": [{"time": 0,
                   "color": [1, 1, 1e39]}]}}}}})",
               "animation \"go\" slot \"s\" color key 0: \"color\" holds a number that is not finite"}),
    [](const ::testing::TestParamInfo<BadRig>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name and needs
        // each name to be unique in the suite. "not json" becomes not_json, and the full name ends
        // in NamingThePlaceAndTheFault/not_json.
        std::string name;
        // Walks to the closing NUL. The cast to unsigned char matters because std::isalnum is
        // undefined for negative values, which a plain char may hold for bytes outside ASCII.
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });
