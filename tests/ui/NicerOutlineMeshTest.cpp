// The nicer outline as a mesh effect: eight copies of a quad's triangles in front of it, in the effect's
// colour, the ones the renderer draws for the same settings; an effect that is off leaves the mesh alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/TestPictures.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Effects.h"
#include "engine/ui/VertexHelper.h"
#include "engine/ui/Widgets.h"
#include "ui/NicerOutline.h"

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Render::PixelImage;
using Engine::UI::UIVertex;
using Engine::UI::VertexHelper;

namespace {

// A w x h quad centred on the origin, its corners' colours as given (bottom left, top left, top right,
// bottom right).
VertexHelper Quad(float w, float h, std::array<Color, 4> colours) {
    // The quad is centred on the origin, so a vertex of a copy sits at plus or minus half the size
    // plus that copy's offset. The four corners get different texture coordinates, which lets a
    // test see whether a copy kept those of its own vertex.
    VertexHelper vh;
    vh.AddUIVertexQuad(
        {UIVertex{{-w / 2, -h / 2, 0}, colours[0], {0, 0}}, UIVertex{{-w / 2, h / 2, 0}, colours[1], {0, 1}},
         UIVertex{{w / 2, h / 2, 0}, colours[2], {1, 1}}, UIVertex{{w / 2, -h / 2, 0}, colours[3], {1, 0}}});
    return vh;
}

// Expands the mesh into a plain triangle list, six vertices for a quad, whether or not its
// triangles share corners. Meshes from before and after an effect can then be compared index by
// index.
std::vector<UIVertex> StreamOf(const VertexHelper& vh) {
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    return stream;
}

// Takes the quad's stream first, lets the effect rewrite the mesh, then checks vertex i of copy k
// against vertex i of the original, shifted by the k-th offset.
TEST(NicerOutlineMesh, PutsEightCopiesOfAQuadInFrontOfItInTheEffectColour) {
    struct Case {
        Vector2 distance;
        Color effect;
        bool useGraphicAlpha;
    };
    // The alphas differ from corner to corner so that scaling by the graphic's alpha shows per
    // vertex: an effect alpha of 0.5 over the blue corner's 0.25 must give 0.125, and over the
    // white corner 0.
    const std::array<Color, 4> corners{Color{1, 0, 0, 1}, Color{0, 1, 0, 0.5f}, Color{0, 0, 1, 0.25f},
                                       Color{1, 1, 1, 0}};
    // The distances include negative and fractional values because their signs are kept: with
    // (1.5, -4) the first copy moves right and down. In the case without graphic alpha the copies
    // have alpha 0.8 at all four corners.
    for (const Case& c :
         {Case{{2, 3}, {0, 0, 0, 0.5f}, true}, Case{{1.5f, -4}, {0.2f, 0.4f, 0.6f, 0.8f}, false},
          Case{{-1, 1}, {1, 1, 0, 1}, true}}) {
        Engine::World world;
        auto& outline = GameObject::Create("Label", nullptr, true).AddComponent<NicerOutline>();
        outline.effectDistance = c.distance;
        outline.effectColor = c.effect;
        outline.useGraphicAlpha = c.useGraphicAlpha;
        VertexHelper vh = Quad(40, 20, corners);
        // Must be read before ModifyMesh, which changes vh in place.
        const std::vector<UIVertex> original = StreamOf(vh);
        outline.ModifyMesh(vh);

        const float x = c.distance.x, y = c.distance.y;
        // The order is part of what is tested, since copy k is compared with offsets[k]: the four
        // diagonals first, then left and right, then up and down. For (2, 3) that is (2, 3), (2,
        // -3), (-2, 3), (-2, -3), (2, 0), (-2, 0), (0, 3), (0, -3).
        const std::vector<Vector2> offsets{{x, y}, {x, -y}, {-x, y}, {-x, -y},
                                           {x, 0}, {-x, 0}, {0, y},  {0, -y}};
        // Eight copies and the quad, six vertices each. The vertex count equals the index count
        // because the rewritten mesh no longer shares corners. These are asserts because the loop
        // below indexes the stream by these sizes.
        ASSERT_EQ(vh.currentVertCount(), 9 * 6);
        ASSERT_EQ(vh.currentIndexCount(), 9 * 6);
        const std::vector<UIVertex> stream = StreamOf(vh);
        for (size_t k = 0; k < offsets.size(); ++k) {
            for (size_t i = 0; i < original.size(); ++i) {
                // Copies lie one after another, six vertices each: copy 2, vertex 1 is element 2 *
                // 6 + 1 = 13.
                const UIVertex& copy = stream[k * original.size() + i];
                const UIVertex& from = original[i];
                const std::string at = "copy " + std::to_string(k) + ", vertex " + std::to_string(i);
                EXPECT_EQ(copy.position, (Vector3{from.position.x + offsets[k].x,
                                                  from.position.y + offsets[k].y, from.position.z}))
                    << at;
                Color expected = c.effect;
                // Only the alpha takes anything from the vertex; red, green and blue are the
                // effect's, whatever the corner's colour.
                if (c.useGraphicAlpha) expected.a *= from.color.a;
                EXPECT_EQ(copy.color, expected) << at;
                EXPECT_EQ(copy.uv0, from.uv0) << at;
            }
        }
        EXPECT_EQ(std::vector<UIVertex>(stream.end() - 6, stream.end()), original);  // the quad itself, last
    }
}

TEST(NicerOutlineMesh, AnEffectThatIsOffOrAnEmptyMeshChangesNothing) {
    Engine::World world;
    GameObject& go = GameObject::Create("Label", nullptr, true);
    auto& outline = go.AddComponent<NicerOutline>();
    // Shared corners (four vertices, six indices), so a rewrite as a stream would show.
    const VertexHelper before = Quad(10, 10, {Color{}, Color{}, Color{}, Color{}});
    // Off in the first of two ways: the component is disabled while its object is active. Below,
    // the component is enabled again and the object is inactive instead.
    outline.SetEnabled(false);
    VertexHelper vh = before;
    outline.ModifyMesh(vh);
    EXPECT_EQ(vh.vertices(), before.vertices());
    EXPECT_EQ(vh.indices(), before.indices());
    outline.SetEnabled(true);
    go.SetActive(false);
    // The same vh is used again, which works because the call before left it equal to `before`.
    outline.ModifyMesh(vh);
    EXPECT_EQ(vh.vertices(), before.vertices());
    EXPECT_EQ(vh.indices(), before.indices());
    go.SetActive(true);
    // With no vertices there is nothing to copy, so the result must stay empty.
    VertexHelper empty;
    outline.ModifyMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);
    EXPECT_EQ(empty.currentIndexCount(), 0);
    // Without this last call the test would also pass for an effect that never did anything. The
    // four shared vertices become 9 * 6 = 54.
    outline.ModifyMesh(vh);  // on again: the effect applies
    EXPECT_EQ(vh.currentVertCount(), 54);
}

TEST(NicerOutlineMesh, EveryCopyEffectMakesOneCopyPerOffset) {
    struct Case {
        const char* name;
        int copies;
    };
    for (const Case& c : {Case{"Shadow", 1}, Case{"Outline", 4}, Case{"NicerOutline", 8}}) {
        Engine::World world;
        GameObject& go = GameObject::Create("Label", nullptr, true);
        // Held by the base class so that the three effects go through the same ModifyMesh call. A
        // new case needs its own line below, or the pointer stays null when it is used.
        Engine::UI::BaseMeshEffect* effect = nullptr;
        if (std::string(c.name) == "Shadow") effect = &go.AddComponent<Engine::UI::Shadow>();
        if (std::string(c.name) == "Outline") effect = &go.AddComponent<Engine::UI::Outline>();
        if (std::string(c.name) == "NicerOutline") effect = &go.AddComponent<NicerOutline>();
        VertexHelper vh = Quad(4, 4, {Color{}, Color{}, Color{}, Color{}});
        effect->ModifyMesh(vh);
        // The original quad is kept beside its copies, hence the + 1: 12 vertices for one copy, 30
        // for four, 54 for eight.
        EXPECT_EQ(vh.currentVertCount(), 6 * (c.copies + 1)) << c.name;
    }
}

// A 200x100 overlay canvas at scale 1, drawn once.
PixelImage DrawOnCanvas(const std::function<void(GameObject& canvas)>& build) {
    // The world lives only for this call. The build function must therefore finish its scene
    // before it returns, and only the pixels outlive it.
    Engine::World world;
    GameObject& canvas = RenderTest::Canvas200x100();
    build(canvas);
    Engine::Render::UIRenderer renderer(200, 100);
    renderer.Draw(world);
    return renderer.ReadPixels();
}

// Centre and size are in canvas units, which are pixels here as the canvas has scale 1. The image
// is returned so that a caller can reach its object and add an effect to it.
Engine::UI::Image& Box(GameObject& canvas, const std::string& name, Vector2 centre, Vector2 size,
                       Color colour) {
    GameObject& go = GameObject::Create(name, &canvas, true);
    go.rectTransform()->SetAnchoredPosition(centre);
    go.rectTransform()->SetSizeDelta(size);
    auto& image = go.AddComponent<Engine::UI::Image>();
    image.color = colour;
    return image;
}

// The renderer draws an image with a nicer outline; the mesh effect's nine quads, each drawn as a plain
// image of its rectangle and colour in stream order, give the same pixels.
TEST(NicerOutlineMesh, ItsCopiesAreTheOnesTheRendererDraws) {
    struct Case {
        Vector2 distance;
        Color effect;
        bool useGraphicAlpha;
        Color graphic;
    };
    // Translucent colours make the number and order of overlapping quads matter to the blended
    // result. In the first case the copies have alpha 0.6 * 0.8 = 0.48, in the second they keep
    // 0.5 whatever the graphic's 0.4.
    for (const Case& c : {Case{{3, -2}, {0, 0, 1, 0.6f}, true, {1, 0, 0, 0.8f}},
                          Case{{5, 4}, {0, 1, 0, 0.5f}, false, {1, 0, 0, 0.4f}},
                          Case{{2, 6}, {1, 1, 1, 1}, true, {0, 0, 1, 1}}}) {
        const Vector2 size{40, 20}, centre{-10, 5};
        const PixelImage drawn = DrawOnCanvas([&](GameObject& canvas) {
            auto& outline =
                Box(canvas, "Box", centre, size, c.graphic).gameObject().AddComponent<NicerOutline>();
            outline.effectDistance = c.distance;
            outline.effectColor = c.effect;
            outline.useGraphicAlpha = c.useGraphicAlpha;
        });
        std::vector<UIVertex> stream;
        {
            // A world of its own, gone before DrawOnCanvas makes the next one; the stream is
            // declared outside the block to survive it.
            Engine::World world;
            auto& outline = GameObject::Create("Mesh", nullptr, true).AddComponent<NicerOutline>();
            outline.effectDistance = c.distance;
            outline.effectColor = c.effect;
            outline.useGraphicAlpha = c.useGraphicAlpha;
            VertexHelper vh = Quad(size.x, size.y, {c.graphic, c.graphic, c.graphic, c.graphic});
            outline.ModifyMesh(vh);
            vh.GetUIVertexStream(stream);
        }
        ASSERT_EQ(stream.size(), 54u);
        const PixelImage fromMesh = DrawOnCanvas([&](GameObject& canvas) {
            for (size_t q = 0; q < 9; ++q) {
                // Six vertices name four corners with two repeated, so the rectangle is found from
                // their bounds and not from their order. For quad 0 of the first case, moved by
                // (3, -2), x runs from -17 to 23 and y from -12 to 8; with the centre (-10, 5)
                // added, the box is 40 x 20 at (-7, 3).
                float minX = stream[q * 6].position.x, maxX = minX, minY = stream[q * 6].position.y,
                      maxY = minY;
                for (size_t i = q * 6; i < q * 6 + 6; ++i) {
                    minX = std::min(minX, stream[i].position.x), maxX = std::max(maxX, stream[i].position.x);
                    minY = std::min(minY, stream[i].position.y), maxY = std::max(maxY, stream[i].position.y);
                }
                // One vertex's colour stands for the quad, as the four corners were given the same
                // one.
                Box(canvas, "Quad" + std::to_string(q),
                    {centre.x + (minX + maxX) / 2, centre.y + (minY + maxY) / 2}, {maxX - minX, maxY - minY},
                    stream[q * 6].color);
            }
        });
        int differing = 0, outlined = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (!(drawn.At(x, y) == fromMesh.At(x, y))) ++differing;
                // Counted because two blank pictures would also be equal. The box alone covers 800
                // pixels; in the first case the copies widen that to 46 x 24 = 1104.
                if (!(drawn.At(x, y) == Engine::Render::UIRenderer::ClearColor)) ++outlined;
            }
        EXPECT_EQ(differing, 0) << "distance " << c.distance.x << ", " << c.distance.y;
        EXPECT_GT(outlined, 40 * 20) << "the copies show around the box";
    }
}

}  // namespace
