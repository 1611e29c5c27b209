// Rectangle transforms: anchors, pivot and size as one placement with localPosition, world corners under
// scaled and rotated parents, the size helpers, zero-size parents and the size-change notice.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 400 x 300 parent with its pivot at (0.25, 0.5) and one child placed in it.
struct PlacementCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;              // the child's own rectangle, from its pivot
    Vector3 localPosition;  // the child's pivot in the parent's space (whose origin is the parent's pivot)
};

const PlacementCase kPlacementCases[] = {
    {"centred",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {-50, -25, 100, 50},
     {100, 0, 0}},
    {"moved from the centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {10, -20},
     {100, 50},
     {-50, -25, 100, 50},
     {110, -20, 0}},
    {"lower left corner, pivot there",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {50, 60},
     {0, 0, 50, 60},
     {-90, -130, 0}},
    {"upper right corner, pivot there",
     {1, 1},
     {1, 1},
     {1, 1},
     {-5, -5},
     {50, 60},
     {-50, -60, 50, 60},
     {295, 145, 0}},
    {"stretched over the parent",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {-200, -150, 400, 300},
     {100, 0, 0}},
    {"stretched with a margin",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -40},
     {-190, -130, 380, 260},
     {100, 0, 0}},
    {"stretched across the bottom, pivot low",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 10},
     {-40, 30},
     {-180, 0, 360, 30},
     {100, -140, 0}},
    {"stretched up the left, pivot right",
     {0, 0},
     {0, 1},
     {1, 0.5f},
     {20, 0},
     {40, 0},
     {-40, -150, 40, 300},
     {-80, 0, 0}},
};

class RectPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RectPlacement, AnchorsPivotAndSizeGiveTheRectAndTheLocalPosition) {
    const PlacementCase& c = GetParam();
    World world;
    RectTransform& parent = *GameObject::Create("Parent", nullptr, true).rectTransform();
    parent.SetSizeDelta({400, 300});
    parent.SetPivot({0.25f, 0.5f});
    RectTransform& child = *GameObject::Create("Child", &parent.gameObject(), true).rectTransform();
    child.SetAnchorMin(c.anchorMin);
    child.SetAnchorMax(c.anchorMax);
    child.SetPivot(c.pivot);
    child.SetAnchoredPosition(c.anchoredPosition);
    child.SetSizeDelta(c.sizeDelta);
    EXPECT_EQ(child.rect(), c.rect);
    ExpectNear(child.localPosition(), c.localPosition);
    // One placement: writing the local position back moves the anchored position to where it was, and a
    // new local position moves it by as much.
    child.SetLocalPosition(c.localPosition + Vector3{7, -3, 2});
    EXPECT_NEAR(child.anchoredPosition().x, c.anchoredPosition.x + 7, 1e-3f);
    EXPECT_NEAR(child.anchoredPosition().y, c.anchoredPosition.y - 3, 1e-3f);
    EXPECT_EQ(child.localPosition().z, 2);
    // The parent at the world origin unturned and unscaled: world corners are local corners moved by the
    // child's local position.
    Vector3 corners[4];
    child.GetWorldCorners(corners);
    Vector3 at = child.localPosition();
    ExpectNear(corners[0], at + Vector3{c.rect.xMin(), c.rect.yMin(), 0});
    ExpectNear(corners[2], at + Vector3{c.rect.xMax(), c.rect.yMax(), 0});
}

INSTANTIATE_TEST_SUITE_P(RectTransform, RectPlacement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(RectTransform, CornersGoClockwiseFromTheLowerLeft) {
    World world;
    RectTransform& t = *GameObject::Create("Box", nullptr, true).rectTransform();
    t.SetSizeDelta({40, 20});
    t.SetPivot({0, 0});
    Vector3 corners[4];
    t.GetLocalCorners(corners);
    EXPECT_EQ(corners[0], (Vector3{0, 0, 0}));
    EXPECT_EQ(corners[1], (Vector3{0, 20, 0}));
    EXPECT_EQ(corners[2], (Vector3{40, 20, 0}));
    EXPECT_EQ(corners[3], (Vector3{40, 0, 0}));
}

TEST(RectTransform, WorldCornersFollowScaledAndRotatedParents) {
    World world;
    RectTransform& parent = *GameObject::Create("Parent", nullptr, true).rectTransform();
    parent.SetSizeDelta({200, 100});
    parent.SetLocalPosition({1000, 500, 0});
    parent.SetLocalScale({2, 2, 1});
    parent.SetLocalEulerAngles({0, 0, 90});
    RectTransform& child = *GameObject::Create("Child", &parent.gameObject(), true).rectTransform();
    child.SetAnchorMin({1, 1});
    child.SetAnchorMax({1, 1});  // the parent's upper right corner, (100, 50) from its pivot
    child.SetPivot({1, 1});
    child.SetSizeDelta({20, 10});
    Vector3 corners[4];
    child.GetWorldCorners(corners);
    // Local (100, 50) scaled by 2 is (200, 100); turned 90 degrees it is (-100, 200).
    ExpectNear(child.position(), {900, 700, 0});
    ExpectNear(corners[2], {900, 700, 0});
    // The lower left corner is (-20, -10) from the pivot: (-40, -20) scaled, (20, -40) turned.
    ExpectNear(corners[0], {920, 660, 0});
    ExpectNear(child.InverseTransformPoint(corners[0]), {-20, -10, 0});
    // Keeping the world placement under a new root keeps the corners where they are.
    child.SetParent(nullptr, true);
    Vector3 after[4];
    child.GetWorldCorners(after);
    for (int i = 0; i < 4; ++i) ExpectNear(after[i], corners[i]);
}

TEST(RectTransform, OffsetsAndSizeHelpersAgree) {
    World world;
    RectTransform& parent = *GameObject::Create("Parent", nullptr, true).rectTransform();
    parent.SetSizeDelta({400, 300});
    RectTransform& t = *GameObject::Create("Child", &parent.gameObject(), true).rectTransform();
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 1});
    t.SetOffsetMin({10, 20});
    t.SetOffsetMax({-30, -40});
    EXPECT_EQ(t.rect().size(), (Vector2{360, 240}));
    EXPECT_EQ(t.offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(t.offsetMax(), (Vector2{-30, -40}));
    t.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(t.rect().width, 100);
    EXPECT_EQ(t.sizeDelta().x, -300);
    t.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
    EXPECT_EQ(t.anchorMin().y, 1);
    EXPECT_EQ(t.anchorMax().y, 1);
    EXPECT_EQ(t.rect().height, 50);
    // The top edge sits 15 below the parent's top (150 above the parent's pivot).
    EXPECT_NEAR(t.localPosition().y + t.rect().yMax(), 135, 1e-4f);
    t.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 60);
    EXPECT_NEAR(t.localPosition().x + t.rect().xMin(), -195, 1e-4f);
}

TEST(RectTransform, ZeroSizeParentsGiveFiniteGeometry) {
    World world;
    RectTransform& flat = *GameObject::Create("Flat", nullptr, true).rectTransform();
    flat.SetSizeDelta({0, 0});
    flat.SetLocalScale({0, 0, 0});
    RectTransform& t = *GameObject::Create("Child", &flat.gameObject(), true).rectTransform();
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 1});
    t.SetSizeDelta({10, 10});
    t.SetLocalPosition({5, 5, 0});
    t.SetPosition({3, 3, 0});  // the parent flattens everything: no local position reaches (3, 3)
    EXPECT_EQ(t.rect(), (Rect{-5, -5, 10, 10}));
    Vector3 corners[4];
    t.GetWorldCorners(corners);
    for (const Vector3& c : corners)
        for (float v : {c.x, c.y, c.z}) EXPECT_TRUE(std::isfinite(v));
    for (float v : {t.localPosition().x, t.localPosition().y, t.anchoredPosition().x})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(RectTransform, DocumentsPlaceByLocalPositionOrAnchoredPosition) {
    World world;
    SceneLoader::Add(nlohmann::json::parse(R"({"objects": [{"name": "Panel", "rect": true,
        "transform": {"sizeDelta": [200, 100]},
        "children": [
          {"name": "ByLocal", "rect": true,
           "transform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "localPosition": [-90, -40, 3]}},
          {"name": "Both", "rect": true,
           "transform": {"localPosition": [50, 50, 0], "anchoredPosition": [1, 2], "localRotation": [0, 0, 1, 0],
                         "localEulerAngles": [0, 0, 90]}}]}]})"));
    auto* byLocal = GameObject::Find("Panel/ByLocal")->rectTransform();
    EXPECT_EQ(byLocal->anchoredPosition(), (Vector2{10, 10}));  // from the lower left corner (-100, -50)
    EXPECT_EQ(byLocal->localPosition(), (Vector3{-90, -40, 3}));
    auto* both = GameObject::Find("Panel/Both")->rectTransform();
    EXPECT_EQ(both->anchoredPosition(), (Vector2{1, 2}));
    EXPECT_NEAR(both->localEulerAngles().z, 180, 1e-3f);  // the quaternion wins over the angles
}

// Counts the size-change notices its object gets.
class SizeWatcher : public Component {
public:
    std::string TypeName() const override { return "SizeWatcher"; }
    void OnRectTransformDimensionsChange() override {
        ++count;
        lastSize = gameObject().rectTransform()->rect().size();
    }
    int count = 0;
    Vector2 lastSize;
};

TEST(RectTransform, ObjectsHearWhenTheirRectangleChangesSize) {
    World world;
    GameObject& panel = GameObject::Create("Panel", nullptr, true);
    panel.rectTransform()->SetSizeDelta({400, 300});
    GameObject& stretched = GameObject::Create("Stretched", &panel, true);
    stretched.rectTransform()->SetAnchorMin({0, 0});
    stretched.rectTransform()->SetAnchorMax({1, 0});  // follows the width only
    GameObject& fixed = GameObject::Create("Fixed", &panel, true);
    auto& panelWatch = panel.AddComponent<SizeWatcher>();
    auto& stretchedWatch = stretched.AddComponent<SizeWatcher>();
    auto& fixedWatch = fixed.AddComponent<SizeWatcher>();

    panel.rectTransform()->SetSizeDelta({400, 300});  // no change, no notice
    EXPECT_EQ(panelWatch.count, 0);
    panel.rectTransform()->SetSizeDelta({500, 300});
    EXPECT_EQ(panelWatch.count, 1);
    EXPECT_EQ(panelWatch.lastSize, (Vector2{500, 300}));
    EXPECT_EQ(stretchedWatch.count, 1);
    EXPECT_EQ(stretchedWatch.lastSize, (Vector2{600, 100}));
    EXPECT_EQ(fixedWatch.count, 0);
    panel.rectTransform()->SetSizeDelta({500, 200});  // height only: the width-stretched child keeps its size
    EXPECT_EQ(panelWatch.count, 2);
    EXPECT_EQ(stretchedWatch.count, 1);
    panel.rectTransform()->SetPivot({0, 0});  // moving the pivot changes no size
    panel.rectTransform()->SetAnchoredPosition({10, 10});
    EXPECT_EQ(panelWatch.count, 2);
    fixed.rectTransform()->SetAnchorMax({1, 0.5f});
    EXPECT_EQ(fixedWatch.count, 1);

    // Reparenting changes the parent the anchors measure.
    stretched.transform().SetParent(nullptr, false);
    EXPECT_EQ(stretchedWatch.count, 2);
    EXPECT_EQ(stretchedWatch.lastSize, (Vector2{100, 100}));
    // An inactive object hears nothing; a disabled watcher neither.
    fixed.SetActive(false);
    fixed.rectTransform()->SetSizeDelta({1, 1});
    panelWatch.SetEnabled(false);
    panel.rectTransform()->SetSizeDelta({50, 50});
    EXPECT_EQ(fixedWatch.count, 1);
    EXPECT_EQ(panelWatch.count, 2);
}

}  // namespace
