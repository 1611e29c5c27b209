// The interface mesh builder: vertices and triangles, quads, streams both ways, and refused indices.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/VertexHelper.h"

using Engine::UI::UIVertex;
using Engine::UI::VertexHelper;

namespace {

// Builds small sets of vertices and checks the mesh builder through its two views: the index list,
// and the flat stream in which each index is replaced by its vertex. Vert makes vertices that
// differ by position, and Square groups four of them as the input for the quad and stream tests. A
// test fills a builder, then reads it back with indices(), PopulateUIVertex or GetUIVertexStream.
// The last test runs a table of bad calls, each on a fresh builder, and compares both the message
// and the contents left behind.
UIVertex Vert(float x, float y, float alpha = 1) {
    // Dividing by 10 gives the 10x10 square texture coordinates from 0 to 1: Vert(10, 0) gets (1,
    // 0).
    return {{x, y, 0}, {1, 0.5f, 0.25f, alpha}, {x / 10, y / 10}};
}

// A 10x10 square: corners bottom left, top left, top right, bottom right.
std::array<UIVertex, 4> Square() {
    return {Vert(0, 0), Vert(0, 10), Vert(10, 10), Vert(10, 0)};
}

TEST(VertexHelper, AddsVerticesAndTrianglesAndClears) {
    VertexHelper vh;
    EXPECT_EQ(vh.currentVertCount(), 0);
    EXPECT_EQ(vh.currentIndexCount(), 0);
    vh.AddVert({1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f});
    vh.AddVert(Vert(4, 5));
    vh.AddVert(Vert(6, 7));
    // The order differs from the order of adding, so the stream must follow the indices: (6, 7),
    // then the first vertex, then (4, 5).
    vh.AddTriangle(2, 0, 1);
    EXPECT_EQ(vh.currentVertCount(), 3);
    EXPECT_EQ(vh.currentIndexCount(), 3);
    UIVertex first;
    vh.PopulateUIVertex(first, 0);
    EXPECT_EQ(first, (UIVertex{{1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f}}));
    std::vector<UIVertex> stream{Vert(99, 99)};  // what the list held before is replaced
    vh.GetUIVertexStream(stream);
    EXPECT_EQ(stream, (std::vector<UIVertex>{Vert(6, 7), first, Vert(4, 5)}));
    // Vertex 1 is the triangle's third corner, so the new value appears at stream position 2.
    vh.SetUIVertex(Vert(8, 9), 1);
    vh.GetUIVertexStream(stream);
    EXPECT_EQ(stream[2], Vert(8, 9));
    vh.Clear();
    EXPECT_EQ(vh.currentVertCount(), 0);
    EXPECT_EQ(vh.currentIndexCount(), 0);
    vh.GetUIVertexStream(stream);
    EXPECT_TRUE(stream.empty());
}

TEST(VertexHelper, AQuadIsTwoTrianglesOfItsCornersAfterWhatWasThere) {
    VertexHelper vh;
    vh.AddVert(Vert(-1, -1));  // the quad's indices start after this one
    vh.AddUIVertexQuad(Square());
    EXPECT_EQ(vh.currentVertCount(), 5);
    // The corners are vertices 1 to 4. Both triangles use the diagonal from 1 to 3, so four
    // vertices serve six indices.
    EXPECT_EQ(vh.indices(), (std::vector<int>{1, 2, 3, 3, 4, 1}));
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    const auto q = Square();
    EXPECT_EQ(stream, (std::vector<UIVertex>{q[0], q[1], q[2], q[2], q[3], q[0]}));
}

TEST(VertexHelper, ATriangleStreamGoesInAndComesBackTheSame) {
    VertexHelper source;
    source.AddUIVertexQuad(Square());
    std::vector<UIVertex> stream;
    source.GetUIVertexStream(stream);
    VertexHelper vh;
    vh.AddVert(Vert(-1, -1));
    // One vertex used three times makes the two counts differ: 1 + 6 = 7 vertices, but 3 + 6 = 9
    // indices.
    vh.AddTriangle(0, 0, 0);
    vh.AddUIVertexTriangleStream(stream);  // adds to what is there
    EXPECT_EQ(vh.currentVertCount(), 7);
    EXPECT_EQ(vh.currentIndexCount(), 9);
    // Stream vertices are not merged: the quad's two shared corners come in twice, as six separate
    // vertices.
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 5, 6}));
    std::vector<UIVertex> back;
    vh.GetUIVertexStream(back);
    // The first three entries belong to the triangle that was there before the stream.
    EXPECT_EQ(std::vector<UIVertex>(back.begin() + 3, back.end()), stream);
}

// Each misuse throws with a message naming the member and the index, and the builder keeps what it had.
TEST(VertexHelper, RefusesIndicesOutsideItsVerticesAndStreamsOfPartTriangles) {
    struct Case {
        const char* what;
        std::function<void(VertexHelper&)> call;
        std::string message;
    };
    // The reading case captures this by reference, so it must outlive the calls in the loop.
    UIVertex out;
    const std::vector<Case> cases{
        {"a triangle past the last vertex", [](VertexHelper& vh) { vh.AddTriangle(0, 1, 3); },
         "VertexHelper.AddTriangle: vertex index 3 is outside 0 to 2 (3 vertices)"},
        {"a negative triangle index", [](VertexHelper& vh) { vh.AddTriangle(-1, 1, 2); },
         "VertexHelper.AddTriangle: vertex index -1 is outside 0 to 2 (3 vertices)"},
        {"reading past the last vertex", [&out](VertexHelper& vh) { vh.PopulateUIVertex(out, 3); },
         "VertexHelper.PopulateUIVertex: vertex index 3 is outside 0 to 2 (3 vertices)"},
        {"writing past the last vertex", [](VertexHelper& vh) { vh.SetUIVertex(Vert(0, 0), 7); },
         "VertexHelper.SetUIVertex: vertex index 7 is outside 0 to 2 (3 vertices)"},
        {"writing a negative index", [](VertexHelper& vh) { vh.SetUIVertex(Vert(0, 0), -2); },
         "VertexHelper.SetUIVertex: vertex index -2 is outside 0 to 2 (3 vertices)"},
        {"a stream of part of a triangle",
         [](VertexHelper& vh) {
             vh.AddUIVertexTriangleStream({Vert(0, 0), Vert(1, 1), Vert(2, 2), Vert(3, 3)});
         },
         "VertexHelper.AddUIVertexTriangleStream: a stream of 4 vertices is not whole triangles (three "
         "vertices each)"},
    };
    for (const Case& c : cases) {
        VertexHelper vh;
        for (int i = 0; i < 3; ++i) vh.AddVert(Vert(static_cast<float>(i), 0));
        // AddTriangle(0, 1, 3) has two good indices before the bad one; against this known list, a
        // half-added triangle would show.
        vh.AddTriangle(0, 1, 2);
        try {
            c.call(vh);
            // Reached only when the call did not throw. It records the failure without leaving the
            // test, so later cases still run.
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(vh.currentVertCount(), 3) << c.what;
        EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2})) << c.what;
        UIVertex last;
        vh.PopulateUIVertex(last, 2);
        EXPECT_EQ(last, Vert(2, 0)) << c.what;
    }
    VertexHelper empty;
    EXPECT_THROW(
        {
            try {
                empty.AddTriangle(0, 0, 0);
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(),
                             "VertexHelper.AddTriangle: vertex index 0, but the builder has no vertices");
                // Rethrown so that the outer EXPECT_THROW can check the type; swallowed here, it
                // would count as no exception.
                throw;
            }
        },
        std::out_of_range);
    EXPECT_EQ(empty.currentIndexCount(), 0);
}

}  // namespace
