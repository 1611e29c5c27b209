// DrawLines: the instance on the line camera, the registered routines and the frame's line list.
#include "ui/DrawLines.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "ui/Line.h"

namespace Helper {

using Engine::GL;

// Keeps a list of lines, each with a routine that draws it, and runs the routines whenever the
// camera has rendered. Instance finds or creates the one drawer on the line camera and remembers
// it here; Draw and Clear edit the list, and OnPostRender replays it. Entries stay from frame to
// frame until they are cleared.
Engine::Ref<DrawLines> DrawLines::_instance;

// A drawer already marked for destruction counts as absent, so Instance does not hand out one
// about to vanish.
DrawLines* DrawLines::Existing() {
    DrawLines* drawer = _instance.get();
    return drawer && !drawer->destroyRequested() ? drawer : nullptr;
}

DrawLines& DrawLines::Instance() {
    if (DrawLines* drawer = Existing()) return *drawer;
    Engine::GameObject* camera = Engine::GameObject::Find(kLineCameraPath);
    if (!camera)
        throw std::runtime_error(std::string("Lines cannot be drawn: the scene has no object \"") +
                                 kLineCameraPath + "\"");
    DrawLines* drawer = camera->GetComponent<DrawLines>();
    if (!drawer || drawer->destroyRequested()) drawer = &camera->AddComponent<DrawLines>();
    _instance = drawer;
    return *drawer;
}

void DrawLines::Draw(std::shared_ptr<Line> line, std::function<void()> lineDesc) {
    if (!line) return;
    // A line already listed gets its new routine in place, keeping its position in the drawing
    // order and never appearing twice.
    for (Entry& entry : _lines2Draw)
        if (entry.line == line) {
            entry.routine = std::move(lineDesc);
            return;
        }
    _lines2Draw.push_back({std::move(line), std::move(lineDesc)});
}

void DrawLines::Clear(const Line& line) {
    // Compares addresses, so an equal but separate Line is left alone.
    std::erase_if(_lines2Draw, [&](const Entry& e) { return e.line.get() == &line; });
}

void DrawLines::Clear() {
    _lines2Draw.clear();
}

bool DrawLines::IsDrawing(const Line& line) const {
    return std::any_of(_lines2Draw.begin(), _lines2Draw.end(),
                       [&](const Entry& e) { return e.line.get() == &line; });
}

void DrawLines::OnPostRender() {
    if (_lines2Draw.empty()) return;
    // Made on first use; if the shader is missing, the next frame with lines tries again.
    if (!_mat) {
        const Engine::Shader* shader = Engine::Shader::Find(kShaderName);
        if (!shader) return Engine::Debug::LogError(std::string("DrawLines: no shader ") + kShaderName);
        _mat = std::make_unique<Engine::Material>(shader);
        _mat->hideFlags = Engine::HideFlags::HideAndDontSave;
    }
    _mat->SetPass(0);
    GL::Begin(GL::LINES);
    GL::Color({1, 1, 1, 1});
    // By index, holding each entry while it runs: a routine's error line reaches log listeners, which may
    // clear lines meanwhile.
    for (size_t i = 0; i < _lines2Draw.size(); ++i) {
        std::shared_ptr<Line> held = _lines2Draw[i].line;
        std::function<void()> routine = _lines2Draw[i].routine;
        // Runs between Begin and End, so a routine's vertices are taken in pairs as line segments,
        // white unless it sets a colour.
        if (routine) routine();
    }
    GL::End();
}

}  // namespace Helper
