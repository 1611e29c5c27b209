// Screen operations of the hot-update view; each is also reachable by name through SendMessage.
#include "hotupdate/HotFixUIBehavior.h"

#include <charconv>
#include <cstdio>

#include "engine/Debug.h"
#include "engine/SceneLoadContext.h"
#include "engine/Time.h"

bool HotFixUIBehavior::isShowDown = false;

std::string FormatTwoDecimals(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

std::string FormatShort(float value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

HotFixUIBehavior::HotFixUIBehavior() {
    using Engine::MessageArg;
    using Engine::MessageFloat;
    using Engine::MessageString;
    RegisterMessage("InitHotFixUI", [this](const MessageArg&) { InitHotFixUI(); });
    RegisterMessage("SetProgressPrecent", [this](const MessageArg& a) { SetProgressPrecent(MessageFloat(a)); });
    RegisterMessage("SetProgressMax", [this](const MessageArg& a) { SetProgressMax(MessageFloat(a)); });
    RegisterMessage("ResetProgress", [this](const MessageArg& a) { ResetProgress(MessageFloat(a)); });
    RegisterMessage("SetProgressValue", [this](const MessageArg& a) { SetProgressValue(MessageFloat(a)); });
    RegisterMessage("UpdateSliderProgress1", [this](const MessageArg& a) { UpdateSliderProgress1(MessageFloat(a)); });
    RegisterMessage("UpdateLabelProgress", [this](const MessageArg& a) { UpdateLabelProgress(MessageString(a)); });
    RegisterMessage("UpdateLabelProgress1", [this](const MessageArg& a) { UpdateLabelProgress1(MessageString(a)); });
    RegisterMessage("StartCheck", [this](const MessageArg& a) { StartCheck(MessageString(a)); });
    RegisterMessage("UpdateCheck", [this](const MessageArg& a) { UpdateCheck(MessageFloat(a)); });
    RegisterMessage("ShowDownLoadSure", [this](const MessageArg& a) { ShowDownLoadSure(MessageString(a)); });
    RegisterMessage("HideLabel", [this](const MessageArg&) { HideLabel(); });
    RegisterMessage("ShowTipsPanel", [this](const MessageArg&) { ShowTipsPanel(); });
    RegisterMessage("StopUpdateTips", [this](const MessageArg&) { StopUpdateTips(); });
}

void HotFixUIBehavior::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "sliderProgress", sliderProgress);
    ctx.ReadComponent(f, "labelProgress", labelProgress);
    ctx.ReadComponent(f, "percentText", percentText);
    ctx.Read(f, "downloadSure", downloadSure);
    ctx.ReadComponent(f, "downloadText", downloadText);
    ctx.Read(f, "tipsPanel", tipsPanel);
    ctx.ReadComponent(f, "tipsText", tipsText);
}

void HotFixUIBehavior::Awake() { InitHotFixUI(); }

void HotFixUIBehavior::Start() {
    if (sliderProgress) {
        sliderProgress->maxValue = 1;
        sliderProgress->SetValue(1);
    }
}

void HotFixUIBehavior::InitHotFixUI() {
    Engine::Debug::Log("start HotFixUIBehavior.............");
    if (sliderProgress) sliderProgress->gameObject().SetActive(true);
}

void HotFixUIBehavior::SetProgressPrecent(float fraction) {
    double now = Engine::Time::realtimeSinceStartup();
    Engine::Debug::Log("progress precent:" + FormatShort(fraction) + "  " + FormatShort(static_cast<float>(now - _recordTime)));
    _recordTime = now;
    if (sliderProgress) sliderProgress->SetValue(fraction);
    if (percentText) percentText->text = FormatShort(fraction * 100.f) + "%";
}

void HotFixUIBehavior::SetProgressMax(float max) {
    if (!sliderProgress) return;
    sliderProgress->maxValue = max;
    sliderProgress->SetValue(0);
}

void HotFixUIBehavior::ResetProgress(float max) {
    if (sliderProgress) {
        sliderProgress->maxValue = max;
        sliderProgress->SetValue(max);
    }
    Engine::Debug::Log("max" + FormatShort(max));
}

void HotFixUIBehavior::SetProgressValue(float value) {
    if (sliderProgress) sliderProgress->SetValue(value);
    if (percentText) percentText->text = FormatTwoDecimals(value * 100.f) + "%";
}

void HotFixUIBehavior::UpdateSliderProgress1(float value) {
    if (sliderProgress) sliderProgress->SetValue(value);
}

void HotFixUIBehavior::UpdateLabelProgress(const std::string& text) {
    Engine::Debug::Log("progress text:" + text);
    if (labelProgress) labelProgress->text = text;
}

void HotFixUIBehavior::UpdateLabelProgress1(const std::string& doneOfAll) {
    auto slash = doneOfAll.find('/');
    try {
        int done = std::stoi(doneOfAll.substr(0, slash));
        int all = slash == std::string::npos ? done : std::stoi(doneOfAll.substr(slash + 1));
        if (sliderProgress) {
            sliderProgress->maxValue = static_cast<float>(all);
            sliderProgress->SetValue(static_cast<float>(done));
        }
    } catch (const std::exception&) {
        Engine::Debug::LogWarning("UpdateLabelProgress1: not a count of files: " + doneOfAll);
    }
    if (labelProgress) labelProgress->text = "正在下载   " + doneOfAll;
}

void HotFixUIBehavior::StartCheck(const std::string& text) {
    std::vector<std::string> f;
    for (size_t start = 0;;) {
        size_t semi = text.find(';', start);
        f.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    try {
        dataSize = std::stod(f.at(0));
        dataCount = std::stoi(f.at(1));
    } catch (const std::exception&) {
        Engine::Debug::LogWarning("StartCheck: malformed text " + text);
        return;
    }
    isShowDown = f.size() > 2 && f[2] == "true";
    SetProgressMax(static_cast<float>(dataCount));
    if (percentText) {
        percentText->text = "0%";
        percentText->gameObject().SetActive(true);
    }
}

void HotFixUIBehavior::UpdateCheck(float verified) {
    float ratioF = dataCount == 0 ? 0.f : verified / static_cast<float>(dataCount);
    double ratio = ratioF;
    if (percentText) percentText->text = FormatTwoDecimals(ratio * 100) + "%";
    if (sliderProgress) {
        sliderProgress->maxValue = static_cast<float>(dataCount);
        sliderProgress->SetValue(verified);
    }
    if (isShowDown)
        UpdateLabelProgress("正在下载更新   " + FormatTwoDecimals(dataSize / 1024 * ratio / 1024) + "M/" +
                            FormatTwoDecimals(dataSize / 1024 / 1024) + "M");
    else
        UpdateLabelProgress("正在加载");
}

void HotFixUIBehavior::ShowDownLoadSure(const std::string& text) {
    if (downloadText) downloadText->text = text;
    if (downloadSure) downloadSure->SetActive(true);
}

void HotFixUIBehavior::HideLabel() {
    if (percentText) percentText->gameObject().SetActive(false);
}

void HotFixUIBehavior::ShowTipsPanel() {
    if (tipsPanel) tipsPanel->SetActive(true);
}

void HotFixUIBehavior::StopUpdateTips() {
    Engine::Debug::Log("StopUpdateTips...........");
    if (tipsText) tipsText->text.clear();
}
