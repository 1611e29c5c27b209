// A headless frame of a solid and a dashed line through the city's orthographic line camera, by its pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/UIRenderer.h"
#include "ui/Line.h"

using Engine::GameObject;
using Engine::Vector3;
using Engine::Render::Color32;
using Helper::Line;
using Helper::LineType;

TEST(LinePixels, ASolidAndADashedLineThroughTheOrthographicLineCamera) {
    const int savedWidth = Engine::Screen::width(), savedHeight = Engine::Screen::height();
    Engine::Screen::SetResolution(200, 100);
    {
        Engine::World world;
        GameObject& cameras = GameObject::Create("Cameras", &GameObject::Create("City"));
        GameObject& lineCamera = GameObject::Create("LineCamera", &cameras);
        lineCamera.transform().SetPosition({0, 0, -10});
        auto& camera = lineCamera.AddComponent<Engine::Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 5;  // 10 pixels a world unit, the origin at pixel (100, 50)
        // Screen y 70.5 (the row 29 from the top), pixels 0.5 to 199.5.
        auto solid =
            Line::Create(LineType::Normal, std::make_shared<std::vector<Vector3>>(
                                               std::vector<Vector3>{{-9.95f, 2.05f, 0}, {9.95f, 2.05f, 0}}));
        // Screen y 29.5 (the row 70), pixels 50 to 150: dashes of 10 pixels from x = -5, gaps between.
        auto dashed = Line::Create(
            LineType::Dashed,
            std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{-5, -2.05f, 0}, {5, -2.05f, 0}}),
            1.0f);
        world.Step(0.02);
        Engine::Render::UIRenderer renderer(200, 100);
        renderer.Draw(world);
        const Engine::Render::PixelImage frame = renderer.ReadPixels();
        const Color32 white{255, 255, 255, 255}, clear = Engine::Render::UIRenderer::ClearColor;
        for (int x : {0, 57, 100, 163, 199}) EXPECT_EQ(frame.At(x, 29), white) << "solid, pixel " << x;
        for (int y : {28, 30}) EXPECT_EQ(frame.At(100, y), clear) << "beside the solid line, row " << y;
        for (int x : {55, 75, 95, 115, 135}) EXPECT_EQ(frame.At(x, 70), white) << "dash at pixel " << x;
        for (int x : {65, 85, 105, 125, 145}) EXPECT_EQ(frame.At(x, 70), clear) << "gap at pixel " << x;
        for (int x : {40, 160}) EXPECT_EQ(frame.At(x, 70), clear) << "past the ends, pixel " << x;
        // Cleared, the dashed line leaves the next frame.
        dashed->Clear();
        renderer.Draw(world);
        EXPECT_EQ(renderer.ReadPixels().At(55, 70), clear);
        EXPECT_EQ(renderer.ReadPixels().At(57, 29), white);
    }
    Engine::Screen::SetResolution(savedWidth, savedHeight);
}
