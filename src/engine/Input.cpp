// Per-frame input edges.
#include "engine/Input.h"

namespace Engine {
namespace {
// Keeps the held keys and the edges of the current frame in one process-wide state that host
// events write and scripts query. A press or release changes the held set first, and only a real
// change there records an edge. Mouse buttons share the key sets, offset by MouseKey. EndFrame has
// to follow each frame, or old edges and scroll would be seen again.
struct State {
    std::set<int> held, down, up;
    Vector2 pointer;
    Vector3 acceleration{0, 0, -1};
    Vector2 scroll;
};
State& S() {
    static State s;
    return s;
}
int MouseKey(int button) {
    // Button 0 maps to 323, button 1 to 324, so mouse codes stay clear of the keyboard codes in
    // KeyCode.
    return static_cast<int>(KeyCode::Mouse0) + button;
}
}  // namespace

bool Input::GetKeyDown(KeyCode key) {
    return S().down.count(static_cast<int>(key)) > 0;
}
bool Input::GetKey(KeyCode key) {
    return S().held.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    return S().up.count(static_cast<int>(key)) > 0;
}
bool Input::GetMouseButtonDown(int b) {
    return S().down.count(MouseKey(b)) > 0;
}
bool Input::GetMouseButton(int b) {
    return S().held.count(MouseKey(b)) > 0;
}
bool Input::GetMouseButtonUp(int b) {
    return S().up.count(MouseKey(b)) > 0;
}
Vector2 Input::mousePosition() {
    return S().pointer;
}
Vector3 Input::acceleration() {
    return S().acceleration;
}
void Input::SetAcceleration(Vector3 value) {
    S().acceleration = value;
}

Vector2 Input::mouseScrollDelta() {
    return S().scroll;
}

void Input::PressKey(KeyCode key) {
    int k = static_cast<int>(key);
    // insert reports false for a key already held, so auto-repeat events from the host do not
    // produce further down edges.
    if (S().held.insert(k).second) S().down.insert(k);
}
void Input::ReleaseKey(KeyCode key) {
    int k = static_cast<int>(key);
    // A release without a matching press erases nothing and leaves no up edge.
    if (S().held.erase(k)) S().up.insert(k);
}
void Input::PointerDown(int button, Vector2 position) {
    S().pointer = position;
    if (S().held.insert(MouseKey(button)).second) S().down.insert(MouseKey(button));
}
void Input::PointerUp(int button, Vector2 position) {
    S().pointer = position;
    if (S().held.erase(MouseKey(button))) S().up.insert(MouseKey(button));
}
void Input::PointerMove(Vector2 position) {
    S().pointer = position;
}
void Input::Scroll(Vector2 delta) {
    // Several wheel events can arrive within one frame, so they add up until EndFrame.
    S().scroll = S().scroll + delta;
}
void Input::EndFrame() {
    // Held keys and the pointer are kept. A key pressed and released between two frames shows both
    // edges for one frame though it is no longer held.
    S().down.clear();
    S().up.clear();
    S().scroll = {};
}
void Input::Reset() {
    // Also forgets held keys without up edges, and puts acceleration back to its resting value.
    S() = State{};
}

std::string KeyCodeName(KeyCode key) {
    switch (key) {
        case KeyCode::Escape:
            return "Escape";
        case KeyCode::Return:
            return "Return";
        case KeyCode::Space:
            return "Space";
        case KeyCode::Backspace:
            return "Backspace";
        case KeyCode::Mouse0:
            return "Mouse0";
        case KeyCode::None:
            break;
    }
    // Codes without a case, such as 324 for the second mouse button, also end up here.
    return "None";
}

}  // namespace Engine
