// The hot-update screen: background picture (forced or in turn), progress bar with percentage, status line,
// rotating tips, retry and confirmation panels, the iOS look and the spinner, driven by operation names sent
// to the "HotFixUI" object; its buttons start hot-update runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/AssetBundle.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"

class HotFixUIBehavior : public Engine::Component {
public:
    HotFixUIBehavior();
    ~HotFixUIBehavior() override;
    std::string TypeName() const override { return "HotFixUIBehavior"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void InitHotFixUI();
    void SetProgressPrecent(float fraction);
    void SetProgressMax(float max);
    void ResetProgress(float max);
    void SetProgressValue(float value);
    void UpdateSliderProgress1(float value);
    void UpdateLabelProgress(const std::string& text);
    void UpdateLabelProgress1(const std::string& doneOfAll);
    void StartCheck(const std::string& sizeCountShow);
    void UpdateCheck(float verified);
    void ShowDownLoadSure(const std::string& text);
    void HideLabel();
    void ShowTipsPanel();

    void GetHotFixTips();
    void ShowHotFixTips();
    void ShowTips();
    void StopUpdateTips();

    void LoopShowHotFixBG();
    void ShowHotFixTexs();
    void ShowTexs();
    void UseLocalUrlTex(Engine::AssetBundle& bundle);

    // The channel art bundle's path: P's copy when that file exists, S's otherwise.
    static std::string ChannelArtPath();

    Engine::Ref<Engine::UI::Slider> sliderProgress;
    Engine::Ref<Engine::UI::Text> labelProgress;
    Engine::Ref<Engine::UI::RawImage> _bg;
    Engine::Ref<Engine::UI::Text> percentText;
    Engine::Ref<Engine::GameObject> downloadSure;
    Engine::Ref<Engine::UI::Text> downloadText;
    Engine::Ref<Engine::UI::Button> sure;
    Engine::Ref<Engine::UI::Button> cancel;
    Engine::Ref<Engine::GameObject> tipsPanel;
    Engine::Ref<Engine::UI::Button> TipsPanel_Btn;
    Engine::Ref<Engine::UI::Text> tipsText;
    Engine::Ref<Engine::UI::Image> hf_bg;
    Engine::Ref<Engine::UI::Image> hf_fill;
    Engine::Ref<Engine::GameObject> hf_load;
    Engine::Ref<Engine::GameObject> hf_iosload;

    std::vector<std::string> tips;
    int tipsIndex = 0;
    int dataCount = 0;
    double dataSize = 0;
    bool isShowTips = true;
    std::string textureIndex = "1";
    std::string textureSuffix = ".png";
    int texsIndex = 0;
    bool isLoopBg = false;
    std::vector<Engine::Ref<Engine::Asset>> texs;
    int speed = 6;  // spinner degrees per frame
    static bool isShowDown;

    static constexpr double RotationSeconds = 2;

private:
    // A repeating call: due at `next` game time, every RotationSeconds, while `on`.
    struct Repeat {
        bool on = false;
        double next = 0;
    };
    // Opens the channel art bundle (P's copy, else S's; a P copy that does not open falls back to S's).
    static std::unique_ptr<Engine::AssetBundle> OpenChannelArt();
    // Shows the bundle's texture of that name (none when it has no such texture); whether it had one.
    bool ShowPicture(Engine::AssetBundle& bundle, const std::string& name);
    void LoadAllTextures(Engine::AssetBundle& bundle);
    void SetLookColour(float alpha);
    static void RunRepeat(Repeat& repeat, void (HotFixUIBehavior::*call)(), HotFixUIBehavior& self);

    double _recordTime = 0;
    Repeat _tipsRepeat;
    Repeat _texsRepeat;
    // The open art bundle whose pictures are shown, kept (unloaded) while its textures are in use.
    std::unique_ptr<Engine::AssetBundle> _artBundle;
};

// "#0.00": at least one integer digit, exactly two decimals.
std::string FormatTwoDecimals(double value);
// A float in its shortest round-trip text ("50", "12.5").
std::string FormatShort(float value);
