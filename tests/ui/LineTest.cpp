// Lines and DrawLines: the solid and dashed vertex sequences (pairing across segments and lines), commits
// and refusals, the line camera, the dash cap, and the frame's material and colour.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Camera.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "ui/DrawLines.h"
#include "ui/Line.h"

using Engine::GameObject;
using Engine::GL;
using Engine::Vector3;
using Helper::DrawLines;
using Helper::Line;
using Helper::LineType;

namespace {

// Keeps every segment the frame's lists hand over.
struct Recorder : GL::Target {
    std::vector<GL::LineVertex> vertices;
    int lists = 0;
    void DrawLines(std::span<const GL::LineVertex> v) override {
        ++lists;
        vertices.insert(vertices.end(), v.begin(), v.end());
    }
};

Line::Points Points(std::vector<Vector3> p) {
    return std::make_shared<std::vector<Vector3>>(std::move(p));
}

struct LineTest : ::testing::Test {
    Engine::World world;
    LuaTest::LogCapture logs;
    GameObject& city = GameObject::Create("City");
    GameObject& cameras = GameObject::Create("Cameras", &city);
    GameObject& lineCamera = GameObject::Create("LineCamera", &cameras);
    Recorder recorder;

    void SetUp() override { lineCamera.AddComponent<Engine::Camera>().orthographic = true; }

    // One frame, then the line camera's post-render hooks as the renderer runs them after it renders.
    std::vector<Vector3> Frame() {
        world.Step(0.02);
        recorder.vertices.clear();
        GL::TargetScope scope(recorder);
        Engine::World::SendPostRender(lineCamera);
        std::vector<Vector3> out;
        for (const auto& v : recorder.vertices) out.push_back(v.position);
        return out;
    }
};

void ExpectVertices(const std::vector<Vector3>& got, const std::vector<Vector3>& expected, const char* name) {
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5) << name << " vertex " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5) << name << " vertex " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-5) << name << " vertex " << i;
    }
}

}  // namespace

TEST_F(LineTest, DrawsTheVertexSequencesOfSolidAndDashedLinesPairedAcrossSegmentsAndLines) {
    struct LineCase {
        LineType type;
        std::vector<Vector3> points;
        float length;
    };
    struct Case {
        const char* name;
        std::vector<LineCase> lines;
        std::vector<Vector3> drawn;  // the vertices of whole pairs, in order
    };
    const Vector3 a{0, 0, 0}, b{1, 0, 0};
    const std::vector<Case> cases = {
        // a, a+.3, a+.6, a+.9, b: dashes a..a+.3 and a+.6..a+.9; b waits for a partner and has none.
        {"dashed unit segment",
         {{LineType::Dashed, {a, b}, 0.3f}},
         {a, {0.3f, 0, 0}, {0.6f, 0, 0}, {0.9f, 0, 0}}},
        // b pairs with the first vertex of the next line; that line's end is then left over.
        {"dashed then solid",
         {{LineType::Dashed, {a, b}, 0.3f}, {LineType::Normal, {{5, 0, 0}, {6, 0, 0}}, 1}},
         {a, {0.3f, 0, 0}, {0.6f, 0, 0}, {0.9f, 0, 0}, b, {5, 0, 0}}},
        // Five vertices per segment: the second segment starts on a gap (b, b) and its phase is shifted.
        {"dashed corner",
         {{LineType::Dashed, {a, b, {1, 1, 0}}, 0.3f}},
         {a,
          {0.3f, 0, 0},
          {0.6f, 0, 0},
          {0.9f, 0, 0},
          b,
          b,
          {1, 0.3f, 0},
          {1, 0.6f, 0},
          {1, 0.9f, 0},
          {1, 1, 0}}},
        {"dashed coincident points",
         {{LineType::Dashed, {{2, 2, 0}, {2, 2, 0}}, 0.3f}},
         {{2, 2, 0}, {2, 2, 0}}},
        {"dashed longer than the segment", {{LineType::Dashed, {a, b}, 5}}, {a, b}},
        {"solid polyline", {{LineType::Normal, {a, b, {1, 1, 0}}, 1}}, {a, b, b, {1, 1, 0}}},
        // An odd solid line leaves nothing over: solid routines emit whole pairs.
        {"solid then dashed",
         {{LineType::Normal, {a, b}, 1}, {LineType::Dashed, {{0, 1, 0}, {0, 2, 0}}, 0.4f}},
         {a, b, {0, 1, 0}, {0, 1.4f, 0}, {0, 1.8f, 0}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        DrawLines::Instance().Clear();
        std::vector<std::shared_ptr<Line>> lines;
        for (const LineCase& s : c.lines) lines.push_back(Line::Create(s.type, Points(s.points), s.length));
        ExpectVertices(Frame(), c.drawn, c.name);
        EXPECT_EQ(recorder.lists, 1) << c.name;
        recorder.lists = 0;
    }
}

TEST_F(LineTest, ALineMadeWithoutArgumentsIsSolidFromTheOriginToXOneInOpaqueWhite) {
    auto line = Line::Create();
    EXPECT_EQ(line->type(), LineType::Normal);
    EXPECT_EQ(line->GetLength(), 1.0f);
    ExpectVertices(Frame(), {{0, 0, 0}, {1, 0, 0}}, "default line");
    for (const auto& v : recorder.vertices) {
        EXPECT_EQ(v.color.r, 1);
        EXPECT_EQ(v.color.g, 1);
        EXPECT_EQ(v.color.b, 1);
        EXPECT_EQ(v.color.a, 1);
    }
    // Made with a type and points, the length is 0.2.
    EXPECT_FLOAT_EQ(Line::Create(LineType::Dashed, Points({{0, 0, 0}, {1, 0, 0}}))->GetLength(), 0.2f);
}

TEST_F(LineTest, TheFrameMakesItsHiddenMaterialOnFirstUseAndDrawsNothingWithoutLines) {
    Frame();
    DrawLines* drawer = DrawLines::Existing();
    EXPECT_EQ(drawer, nullptr);  // nothing has asked for one yet
    auto line = Line::Create();
    drawer = DrawLines::Existing();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(&drawer->gameObject(), &lineCamera);
    EXPECT_EQ(drawer->material(), nullptr);
    line->Clear();
    Frame();
    EXPECT_EQ(recorder.lists, 0);  // no routine, no list
    EXPECT_EQ(drawer->material(), nullptr);
    line->SetLength(2);  // commits again
    Frame();
    EXPECT_EQ(recorder.lists, 1);
    ASSERT_NE(drawer->material(), nullptr);
    EXPECT_EQ(drawer->material()->shader(), Engine::Shader::Find("Helper/DrawLines"));
    EXPECT_EQ(drawer->material()->hideFlags, Engine::HideFlags::HideAndDontSave);
    const Engine::Material* first = drawer->material();
    Frame();
    EXPECT_EQ(drawer->material(), first);
}

TEST_F(LineTest, TheSameSettingDoesNotCommitAgainAndADifferentOneDoes) {
    auto points = Points({{0, 0, 0}, {1, 0, 0}});
    auto line = Line::Create(LineType::Dashed, points, 0.5f);
    line->Clear();
    line->SetLength(0.5f);
    line->SetType(LineType::Dashed);
    line->SetPoints(points);
    EXPECT_TRUE(Frame().empty()) << "a setting equal to the stored one committed";
    line->SetLength(0.25f);
    EXPECT_EQ(Frame().size(), 4u);  // 0, .25, .5, .75 drawn; b left over
    // Changes inside the array the line shares are drawn without a commit.
    (*points)[1] = {0.5f, 0, 0};
    ExpectVertices(Frame(), {{0, 0, 0}, {0.25f, 0, 0}}, "moved end");
    line->SetType(LineType::Normal);
    ExpectVertices(Frame(), {{0, 0, 0}, {0.5f, 0, 0}}, "solid again");
}

TEST_F(LineTest, RefusedSettingsLogTheirMessageStopTheDrawingAndStayStoredUntilGoodOnesCommit) {
    auto line = Line::Create(LineType::Dashed, Points({{0, 0, 0}, {1, 0, 0}}), 0.5f);
    ASSERT_FALSE(Frame().empty());

    line->SetPoints(Points({{3, 3, 3}}));
    EXPECT_EQ(logs.Count("Points' length can't less than 2!"), 1);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(line->points()->size(), 1u);
    line->SetPoints(Points({{0, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(Frame().size(), 2u);
    line->SetPoints(nullptr);  // no points
    EXPECT_EQ(logs.Count("Points' length can't less than 2!"), 2);
    EXPECT_TRUE(Frame().empty());
    line->SetPoints(Points({{0, 0, 0}, {0, 1, 0}}));

    line->SetLength(0);
    EXPECT_EQ(logs.Count("Length can't less than 0 in dashed mode!"), 1);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(line->GetLength(), 0.0f);
    line->SetLength(-1);
    EXPECT_EQ(logs.Count("Length can't less than 0 in dashed mode!"), 2);
    line->SetType(LineType::Normal);  // a solid line has no dash length to check
    EXPECT_EQ(Frame().size(), 2u);
    line->SetType(LineType::Dashed);
    EXPECT_EQ(logs.Count("Length can't less than 0 in dashed mode!"), 3);
    EXPECT_TRUE(Frame().empty());
    line->SetLength(0.5f);
    EXPECT_EQ(Frame().size(), 2u);  // 0, .5 drawn; the end left over

    // A line made with refused settings is not drawn and needs no line camera yet.
    auto single = Line::Create(LineType::Normal, Points({{1, 1, 1}}));
    EXPECT_FALSE(DrawLines::Instance().IsDrawing(*single));
}

TEST_F(LineTest, DrawLinesKeepsLinesTheirOwnersDroppedAndClearsOneOrAll) {
    auto kept = Line::Create(LineType::Normal, Points({{0, 5, 0}, {1, 5, 0}}));
    Line::Create(LineType::Normal, Points({{0, 7, 0}, {1, 7, 0}}));  // dropped at once
    ExpectVertices(Frame(), {{0, 5, 0}, {1, 5, 0}, {0, 7, 0}, {1, 7, 0}}, "both");
    kept->Clear();
    ExpectVertices(Frame(), {{0, 7, 0}, {1, 7, 0}}, "the dropped one");
    kept->SetLength(3);  // a commit draws it again, after the other
    ExpectVertices(Frame(), {{0, 7, 0}, {1, 7, 0}, {0, 5, 0}, {1, 5, 0}}, "again");
    DrawLines::Instance().Clear();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(DrawLines::Instance().Count(), 0u);
}

TEST_F(LineTest, WithoutTheLineCameraCreatingOrCommittingFailsToTheCaller) {
    auto line = Line::Create();
    GameObject::DestroyImmediate(&city);
    EXPECT_EQ(DrawLines::Existing(), nullptr);
    EXPECT_THROW(Line::Create(), std::runtime_error);
    EXPECT_THROW(line->SetLength(4), std::runtime_error);
    EXPECT_EQ(line->GetLength(), 4.0f);  // stored all the same
    line->Clear();                       // nothing to take it out of: no error
    // Refused settings are refused before any camera is needed.
    EXPECT_NO_THROW(line->SetPoints(Points({})));
    // A new line camera gets a new DrawLines.
    GameObject& city2 = GameObject::Create("City");
    GameObject& cams = GameObject::Create("Cameras", &city2);
    GameObject& cam = GameObject::Create("LineCamera", &cams);
    line->SetPoints(Points({{0, 0, 0}, {2, 0, 0}}));
    ASSERT_NE(DrawLines::Existing(), nullptr);
    EXPECT_EQ(&DrawLines::Existing()->gameObject(), &cam);
}

TEST_F(LineTest, ADashedSegmentEmitsAtMost65536VerticesAFrameAndSaysSoOncePerLine) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        float length;
    };
    // A dash tiny against the segment; and a step lost to rounding far from the origin (cur + d*L == cur).
    for (const Case& c : {Case{"tiny dash", {{0, 0, 0}, {1, 0, 0}}, 1e-6f},
                          Case{"lost step", {{1e8f, 0, 0}, {1e8f + 1000, 0, 0}}, 0.001f}}) {
        DrawLines::Instance().Clear();
        const int before = static_cast<int>(logs.lines.size());
        auto line = Line::Create(LineType::Dashed, Points(c.points), c.length);
        for (int frame = 0; frame < 2; ++frame) {
            const std::vector<Vector3> drawn = Frame();
            EXPECT_EQ(drawn.size(), Line::kMaxDashedSegmentVertices) << c.name;  // even: all drawn
            ASSERT_FALSE(drawn.empty());
            EXPECT_NEAR(drawn.back().x, c.points[1].x, 1e-3) << c.name << ": the end is still emitted";
        }
        EXPECT_EQ(static_cast<int>(logs.lines.size()) - before, 1) << c.name;
        EXPECT_TRUE(logs.Contains("65536")) << c.name;
    }
}
