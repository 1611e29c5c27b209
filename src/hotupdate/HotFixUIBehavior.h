// The hot-update screen: progress bar with percentage, status line, retry and confirmation panels, driven
// by operation names sent to the "HotFixUI" object.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Widgets.h"

class HotFixUIBehavior : public Engine::Component {
public:
    HotFixUIBehavior();
    std::string TypeName() const override { return "HotFixUIBehavior"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Awake() override;
    void Start() override;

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
    void StopUpdateTips();

    Engine::Ref<Engine::UI::Slider> sliderProgress;
    Engine::Ref<Engine::UI::Text> labelProgress;
    Engine::Ref<Engine::UI::Text> percentText;
    Engine::Ref<Engine::GameObject> downloadSure;
    Engine::Ref<Engine::UI::Text> downloadText;
    Engine::Ref<Engine::GameObject> tipsPanel;
    Engine::Ref<Engine::UI::Text> tipsText;

    int dataCount = 0;
    double dataSize = 0;
    static bool isShowDown;

private:
    double _recordTime = 0;
};

// "#0.00": at least one integer digit, exactly two decimals.
std::string FormatTwoDecimals(double value);
// A float in its shortest round-trip text ("50", "12.5").
std::string FormatShort(float value);
