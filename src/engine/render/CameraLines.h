// Immediate-mode line lists (engine/GL.h) drawn into a frame through one camera.
#pragma once

#include <SDL.h>

#include <span>

#include "engine/GL.h"

namespace Engine {
class Camera;
}

namespace Engine::Render {

// Each segment is cut to the part between the camera's near and far planes, projected with the camera's
// WorldToScreenPoint and cut to the frame, then drawn one pixel wide in its colour (blended by its alpha).
// A segment with an end that is not a finite number is not drawn.
class CameraLines : public GL::Target {
public:
    CameraLines(SDL_Renderer* renderer, int frameWidth, int frameHeight, const Camera& camera)
        : _renderer(renderer), _width(frameWidth), _height(frameHeight), _camera(camera) {}

    void DrawLines(std::span<const GL::LineVertex> vertices) override;

private:
    void DrawSegment(Vector3 a, Vector3 b, const Color& colour);

    SDL_Renderer* _renderer;
    int _width;
    int _height;
    const Camera& _camera;
};

}  // namespace Engine::Render
