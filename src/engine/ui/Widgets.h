// Interface primitives the shell's screens use: canvas, canvas scaler, canvas group, text, image, raw image
// (and, through the headers below, the controls). State only; a renderer draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/Slider.h"  // IWYU pragma: export
#include "engine/ui/TextAnchor.h"

namespace Engine::UI {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// A root canvas places its own rectangle transform whenever anyone measures it. ScreenSpaceOverlay (the
// default): world units are screen pixels; the rectangle is the screen divided by the scale factor, centred
// on the screen and scaled back up by it. ScreenSpaceCamera with a worldCamera: the rectangle stands
// planeDistance in front of the camera, turned with it and scaled to fill its view, so a point of the
// canvas is seen where an overlay would show it; without a camera it is an overlay. WorldSpace: its own
// transform places it. A canvas below another places nothing.
class Canvas : public Component {
public:
    std::string TypeName() const override { return "Canvas"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void DriveRootRect(RectTransform& rect) override;
    void LateUpdate() override;  // places the root again, so a new screen size is noticed every frame

    int sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;

    // From an enabled CanvasScaler on the object, else the value set here (1 to start with); never 0.
    float scaleFactor() const;
    void SetScaleFactor(float value) { _scaleFactor = value; }
    bool isRootCanvas() const;
    // The canvas of the highest object up the parents that has one (this one at the top).
    Canvas* rootCanvas() const;
    // The camera that shows the canvas: worldCamera outside overlay mode, null for an overlay.
    Camera* screenCamera() const;

private:
    float _scaleFactor = 1;
    bool _placing = false;  // guards against a camera placed below its own canvas
};

// How a CanvasScaler sets its canvas's scale factor. ScaleWithScreenSize (the default: the shell's
// screens all scale with the screen) blends the width and height ratios of the screen to
// referenceResolution by matchWidthOrHeight (clamped to 0..1) in log space; ConstantPixelSize (and
// ConstantPhysicalSize: the desktop host has no physical size) uses scaleFactor.
enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };

class CanvasScaler : public Component {
public:
    std::string TypeName() const override { return "CanvasScaler"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
    float ScaleFactorFor(Vector2 screenSize) const;
};

// Alpha, interactivity and raycast blocking for an object and everything below it. Groups multiply down the
// parents until one with ignoreParentGroups; blocksRaycasts false lets the pointer through the graphics
// below it, interactable false turns their selectables (buttons, toggles, sliders) off.
class CanvasGroup : public Component, public ICanvasRaycastFilter {
public:
    std::string TypeName() const override { return "CanvasGroup"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    bool IsRaycastLocationValid(Vector2, const Camera*) const override { return blocksRaycasts; }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Whether the enabled canvas groups on `object` and its parents (up to one with ignoreParentGroups) let
// its selectables be used.
bool GroupsAllowInteraction(const GameObject& object);

class Graphic : public Component {
public:
    bool IsA(const std::string& typeName) const override {
        return typeName == "Graphic" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    Color color;
    bool raycastTarget = true;
    // The alpha of the graphic's renderer, apart from its colour (a toggle hides its check mark with 0);
    // a hidden graphic is still a raycast target.
    float rendererAlpha = 1;
    // Set, the graphic's renderer culls it: it is neither drawn nor hit by the pointer (runtime state, not
    // a scene field).
    bool cull = false;
    Color drawnColor() const { return {color.r, color.g, color.b, color.a * rendererAlpha}; }
};

// Offers its measured text to a parent layout: preferred width the widest line (broken only at newlines),
// preferred height the lines broken to fit the rectangle's width, minimum sizes 0. A change of the text,
// its size or its style marks the layout it is in for the next layout pass (the pass looks at every
// enabled text), so code and scripts just assign the fields.
class Text : public Graphic, public ILayoutElement {
public:
    std::string TypeName() const override { return "Text"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Text" || Graphic::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;
    std::string text;
    int fontSize = 14;
    // Where the lines sit in the rectangle (centred unless told) and their face.
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;

    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    // Without a text measure (SetTextMeasure) a text has no opinion (-1).
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Whether the text, its size or its style changed since the last call (the first call after enabling
    // counts the state at enabling); the layout pass asks this every frame.
    bool TakeLayoutChange();

    // A picture standing in the text (an emoji label's): the text's bytes [start, start + length) are drawn
    // as `cell` of the atlas picture (pixels from its top left), a square as tall as a line.
    struct InlinePicture {
        size_t start = 0;
        size_t length = 0;
        Rect cell;
    };
    // The atlas picture (a texture or a sprite) and the pictures in the current text; none for a plain text.
    virtual const Asset* inlineAtlas() const { return nullptr; }
    virtual const std::vector<InlinePicture>& inlinePictures() const;

private:
    // What a measure was last asked and answered, one for each preferred size.
    struct Measured {
        std::string text;
        int fontSize = -1;
        FontStyle style = FontStyle::Normal;
        float wrapWidth = -1;
        Vector2 size;
        uint64_t generation = 0;  // of the measure that answered (see SetTextMeasure)
    };
    Vector2 MeasureCached(Measured& cache, float wrapWidth) const;
    mutable Measured _width, _height;
    std::string _laidOutText;  // the state TakeLayoutChange compares with
    int _laidOutFontSize = 0;
    FontStyle _laidOutStyle = FontStyle::Normal;
};

// How texts are measured for layouts: the size in canvas units of `text` drawn at `fontSize` in `style`,
// its lines broken to fit `wrapWidth` (0 or less: only at newlines). The host sets the renderer's font
// measure (Render::ScopedTextMeasure); main thread only. Returns the measure it replaces.
using TextMeasure =
    std::function<Vector2(std::string_view text, int fontSize, FontStyle style, float wrapWidth)>;
TextMeasure SetTextMeasure(TextMeasure measure);

// Offers its picture's size in pixels (canvas units) as its preferred size to a parent layout, none for a
// plain rectangle; a layout sees a new picture when next laid out (LayoutRebuilder::MarkLayoutForRebuild).
class Image : public Graphic, public ILayoutElement {
public:
    std::string TypeName() const override { return "Image"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Image" || Graphic::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    std::string sprite;  // asset name of the picture shown, found through the picture lookup
    float fillAmount = 1;
    // The picture set by code (a sprite or a texture); when null, the one `sprite` names is shown, and
    // without either the image is a rectangle of its colour. The colour tints the picture.
    Ref<Asset> picture;
    // The picture drawn: `picture`, else the asset `sprite` names (null when none).
    const Asset* shownPicture() const;

private:
    mutable Ref<Asset> _found;  // what `sprite` named when last looked up
    mutable std::string _foundFor;
};

// How scene fields name pictures: asset name to texture or sprite (null when nothing holds it yet); set by
// the host, which finds them through the resource kit.
using PictureLookup = std::function<Asset*(const std::string& assetName)>;
void SetPictureLookup(PictureLookup lookup);
Asset* LookUpPicture(const std::string& assetName);

// A texture (a picture asset of a bundle) stretched over the rectangle and tinted by the colour. Without a
// texture nothing is drawn, so what lies behind shows; it is still a raycast target.
class RawImage : public Graphic {
public:
    std::string TypeName() const override { return "RawImage"; }
    // The texture is given by code; a copy shows the same one.
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    Ref<Asset> texture;  // owned by its bundle; reads as null once the bundle has released it
};

// Registers the primitives with the component registry so scene files can name them.
void RegisterWidgetComponents();

}  // namespace Engine::UI
