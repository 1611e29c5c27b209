// The component on the city's line camera that draws every registered Line right after the camera renders.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Ref.h"

namespace Helper {

class Line;

// Not offered to scripts, nor named by scene files: Line reaches it through Instance.
class DrawLines : public Engine::Component {
public:
    std::string TypeName() const override { return "DrawLines"; }

    // The single instance: when there is none (or it was destroyed), the one on the scene object
    // "City/Cameras/LineCamera", added there when it has none. Throws std::runtime_error when that object
    // does not exist.
    static DrawLines& Instance();
    // The live instance, or null; never makes one.
    static DrawLines* Existing();

    // Registers `lineDesc` as the line's routine, replacing an earlier one (the line keeps its place in
    // the drawing order); the line is kept alive while registered.
    void Draw(std::shared_ptr<Line> line, std::function<void()> lineDesc);
    // Removes the line's routine, if any.
    void Clear(const Line& line);
    // Removes every routine.
    void Clear();
    bool IsDrawing(const Line& line) const;
    size_t Count() const { return _lines2Draw.size(); }

    // Every frame after the line camera renders: nothing when no routine is registered; else, with the
    // material made on first use (the "Helper/DrawLines" shader, hidden and not saved), a list of line
    // segments in opaque white in which every routine runs in registration order.
    void OnPostRender() override;
    // Null until the first frame that draws.
    const Engine::Material* material() const { return _mat.get(); }

    static constexpr const char* kLineCameraPath = "City/Cameras/LineCamera";
    static constexpr const char* kShaderName = "Helper/DrawLines";

private:
    struct Entry {
        std::shared_ptr<Line> line;
        std::function<void()> routine;
    };

    static Engine::Ref<DrawLines> _instance;
    std::unique_ptr<Engine::Material> _mat;
    std::vector<Entry> _lines2Draw;  // in registration order; at most one entry per line
};

}  // namespace Helper
