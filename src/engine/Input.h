// Input state fed by the host: keys that went down this frame, held keys, and the pointer.
#pragma once

#include <set>
#include <string>

#include "engine/Math.h"

namespace Engine {

enum class KeyCode { None = 0, Escape = 27, Return = 13, Space = 32, Backspace = 8, Mouse0 = 323 };

class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    // The device's acceleration in units of gravity; at rest, screen up, (0, 0, -1).
    static Vector3 acceleration();
    // Wheel movement this frame (y up, x right), in wheel steps.
    static Vector2 mouseScrollDelta();

    // Host side: events arrive between frames and count for the next frame.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PointerDown(int button, Vector2 position);
    static void PointerUp(int button, Vector2 position);
    static void PointerMove(Vector2 position);
    static void SetAcceleration(Vector3 value);
    static void Scroll(Vector2 delta);
    // Called by the host after each frame: "down", "up" and the wheel's movement last exactly one frame.
    static void EndFrame();
    static void Reset();
};

std::string KeyCodeName(KeyCode key);

}  // namespace Engine
