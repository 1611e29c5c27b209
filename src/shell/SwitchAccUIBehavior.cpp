// Restart screen: orientation from the preference store, slider and label updates.
#include "shell/SwitchAccUIBehavior.h"

#include "engine/PlayerPrefs.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

// Drives a progress screen whose widgets and objects are wired up from scene data. Deserialize
// fills the refs, Start prepares the slider and keeps the camera and canvas across scene loads,
// and the update methods then push progress in. Missing refs are skipped, so a partly wired scene
// still runs. Start doesn't choose a layout; that takes a call to SetOrientation.
void SwitchAccUIBehavior::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "sliderProgress", sliderProgress);
    ctx.ReadComponent(f, "labelProgress", labelProgress);
    ctx.Read(f, "cameraObj", cameraObj);
    ctx.Read(f, "canvasObj", canvasObj);
    ctx.Read(f, "panel_hor", panel_hor);
    ctx.Read(f, "panel_ver", panel_ver);
}
// The keys and the component or object form of each entry must match Deserialize, or a saved scene
// loses that link.
void SwitchAccUIBehavior::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "sliderProgress", sliderProgress);
    ctx.WriteComponent(f, "labelProgress", labelProgress);
    ctx.Write(f, "cameraObj", cameraObj);
    ctx.Write(f, "canvasObj", canvasObj);
    ctx.Write(f, "panel_hor", panel_hor);
    ctx.Write(f, "panel_ver", panel_ver);
}

void SwitchAccUIBehavior::Start() {
    if (sliderProgress) {
        // Sets the scale UpdateSliderProgress relies on: 0.5 is half full.
        sliderProgress->maxValue = 1;
        sliderProgress->SetValue(0);
    }
    if (cameraObj) cameraObj->DontDestroyOnLoad();
    if (canvasObj) canvasObj->DontDestroyOnLoad();
}

void SwitchAccUIBehavior::SetOrientation() {
    // An unset preference reads as 0, which means landscape.
    bool portrait = Engine::PlayerPrefs::GetInt("ScreenOrientation", 0) != 0;
    // Only the direct parent is searched for the scaler; without one, the panels below still
    // switch.
    if (Engine::GameObject* parent = gameObject().parent())
        if (auto* scaler = parent->GetComponent<Engine::UI::CanvasScaler>())
            scaler->referenceResolution = portrait ? Engine::Vector2{720, 1280} : Engine::Vector2{1280, 720};
    if (panel_ver) panel_ver->SetActive(portrait);
    if (panel_hor) panel_hor->SetActive(!portrait);
}

void SwitchAccUIBehavior::UpdateSliderProgress(float value) {
    if (sliderProgress) sliderProgress->SetValue(value);
}

void SwitchAccUIBehavior::UpdateLabelProgress(const std::string& text) {
    if (labelProgress) labelProgress->text = text;
}
