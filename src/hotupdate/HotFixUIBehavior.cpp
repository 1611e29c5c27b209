// Screen operations of the hot-update view; each is also reachable by name through SendMessage.
#include "hotupdate/HotFixUIBehavior.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/Time.h"
#include "hotupdate/HotFixManager.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"

// Turns named messages into changes on the hot-update screen and starts driver runs from its
// buttons. The constructor binds operation names to methods, Awake sets up the look, Start wires
// the buttons, and Update turns the spinner and fires the two repeating calls. Tips and background
// pictures come from the channel art bundle, opened anew for each load. StartCheck has to come
// before UpdateCheck, because it stores the size, count and flag the latter computes with. Widget
// references are tested before use, so a scene lacking one loses just that part.
bool HotFixUIBehavior::isShowDown = false;

namespace {
// Splits at every separator, as the screen's texts are split: "a||b" gives "a", "", "b"; "" gives "".
std::vector<std::string> SplitAll(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // After a trailing separator, start equals the length and this adds an empty last
            // part: "a|" gives "a", "". The result therefore has one part more than there are
            // separators, and is never empty.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

constexpr const char* kBackgroundAsset = "hotfixBG.txt";
constexpr const char* kTipsAsset = "TipsLabel.txt";
}  // namespace

std::string FormatTwoDecimals(double value) {
    char buf[64];
    // snprintf cuts the text at 63 characters instead of running past the buffer.
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// Without a format argument to_chars picks the shorter of plain and exponent notation, so 100000
// comes out as "1e+05". It writes no terminator, hence the string built from the end pointer.
std::string FormatShort(float value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// The strings are the contract with senders such as HotFixManager::Screen: renaming a method is
// harmless, while changing its string cuts the sender off. MessageFloat and MessageString convert
// the argument to what the method takes.
HotFixUIBehavior::HotFixUIBehavior() {
    using Engine::MessageArg;
    using Engine::MessageFloat;
    using Engine::MessageString;
    RegisterMessage("InitHotFixUI", [this](const MessageArg&) { InitHotFixUI(); });
    RegisterMessage("SetProgressPrecent",
                    [this](const MessageArg& a) { SetProgressPrecent(MessageFloat(a)); });
    RegisterMessage("SetProgressMax", [this](const MessageArg& a) { SetProgressMax(MessageFloat(a)); });
    RegisterMessage("ResetProgress", [this](const MessageArg& a) { ResetProgress(MessageFloat(a)); });
    RegisterMessage("SetProgressValue", [this](const MessageArg& a) { SetProgressValue(MessageFloat(a)); });
    RegisterMessage("UpdateSliderProgress1",
                    [this](const MessageArg& a) { UpdateSliderProgress1(MessageFloat(a)); });
    RegisterMessage("UpdateLabelProgress",
                    [this](const MessageArg& a) { UpdateLabelProgress(MessageString(a)); });
    RegisterMessage("UpdateLabelProgress1",
                    [this](const MessageArg& a) { UpdateLabelProgress1(MessageString(a)); });
    RegisterMessage("StartCheck", [this](const MessageArg& a) { StartCheck(MessageString(a)); });
    RegisterMessage("UpdateCheck", [this](const MessageArg& a) { UpdateCheck(MessageFloat(a)); });
    RegisterMessage("ShowDownLoadSure", [this](const MessageArg& a) { ShowDownLoadSure(MessageString(a)); });
    RegisterMessage("HideLabel", [this](const MessageArg&) { HideLabel(); });
    RegisterMessage("ShowTipsPanel", [this](const MessageArg&) { ShowTipsPanel(); });
    RegisterMessage("GetHotFixTips", [this](const MessageArg&) { GetHotFixTips(); });
    RegisterMessage("ShowHotFixTips", [this](const MessageArg&) { ShowHotFixTips(); });
    RegisterMessage("ShowTips", [this](const MessageArg&) { ShowTips(); });
    RegisterMessage("StopUpdateTips", [this](const MessageArg&) { StopUpdateTips(); });
    RegisterMessage("LoopShowHotFixBG", [this](const MessageArg&) { LoopShowHotFixBG(); });
    RegisterMessage("ShowHotFixTexs", [this](const MessageArg&) { ShowHotFixTexs(); });
    RegisterMessage("ShowTexs", [this](const MessageArg&) { ShowTexs(); });
    // By name there is no bundle to pass: the channel art bundle is opened for the call.
    RegisterMessage("UseLocalUrlTex", [this](const MessageArg&) {
        if (auto bundle = OpenChannelArt()) {
            UseLocalUrlTex(*bundle);
            bundle->Unload(false);
            // Replaced after the new picture has been chosen; if no bundle opens, the earlier one
            // and its pictures stay.
            _artBundle = std::move(bundle);
        }
    });
}

HotFixUIBehavior::~HotFixUIBehavior() = default;

// The keys must match those in Serialize. Fields not listed, such as textureIndex and isLoopBg,
// are not part of the scene and start from their initializers.
void HotFixUIBehavior::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "sliderProgress", sliderProgress);
    ctx.ReadComponent(f, "labelProgress", labelProgress);
    ctx.ReadComponent(f, "_bg", _bg);
    ctx.ReadComponent(f, "percentText", percentText);
    ctx.Read(f, "downloadSure", downloadSure);
    ctx.ReadComponent(f, "downloadText", downloadText);
    ctx.ReadComponent(f, "sure", sure);
    ctx.ReadComponent(f, "cancel", cancel);
    ctx.Read(f, "tipsPanel", tipsPanel);
    ctx.ReadComponent(f, "TipsPanel_Btn", TipsPanel_Btn);
    ctx.ReadComponent(f, "tipsText", tipsText);
    ctx.ReadComponent(f, "hf_bg", hf_bg);
    ctx.ReadComponent(f, "hf_fill", hf_fill);
    ctx.Read(f, "hf_load", hf_load);
    ctx.Read(f, "hf_iosload", hf_iosload);
    ctx.Read(f, "isShowTips", isShowTips);
    ctx.Read(f, "speed", speed);
}
// Writes the same fields under the same keys as Deserialize reads; tips, pictures, indices and
// progress counts are run-time state and are left out.
void HotFixUIBehavior::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "sliderProgress", sliderProgress);
    ctx.WriteComponent(f, "labelProgress", labelProgress);
    ctx.WriteComponent(f, "_bg", _bg);
    ctx.WriteComponent(f, "percentText", percentText);
    ctx.Write(f, "downloadSure", downloadSure);
    ctx.WriteComponent(f, "downloadText", downloadText);
    ctx.WriteComponent(f, "sure", sure);
    ctx.WriteComponent(f, "cancel", cancel);
    ctx.Write(f, "tipsPanel", tipsPanel);
    ctx.WriteComponent(f, "TipsPanel_Btn", TipsPanel_Btn);
    ctx.WriteComponent(f, "tipsText", tipsText);
    ctx.WriteComponent(f, "hf_bg", hf_bg);
    ctx.WriteComponent(f, "hf_fill", hf_fill);
    ctx.Write(f, "hf_load", hf_load);
    ctx.Write(f, "hf_iosload", hf_iosload);
    ctx.Write(f, "isShowTips", isShowTips);
    ctx.Write(f, "speed", speed);
}

void HotFixUIBehavior::Awake() {
    InitHotFixUI();
}

void HotFixUIBehavior::Start() {
    // The bar starts full, at 1 of a maximum of 1, until an operation sets another scale.
    if (sliderProgress) {
        sliderProgress->maxValue = 1;
        sliderProgress->SetValue(1);
    }
    // The buttons may outlive this component: each listener checks it is still there.
    Engine::Ref<HotFixUIBehavior> self(this);
    // Retry starts a whole new run, comparison included. The panel is hidden first, so the button
    // cannot be pressed again while the run is going on.
    if (TipsPanel_Btn)
        TipsPanel_Btn->onClick.AddListener([self] {
            if (!self) return;
            if (self->tipsPanel) self->tipsPanel->SetActive(false);
            self->StartCoroutine(HotFixManager::HotFixStart());
        });
    // Confirmation goes on from the comparison already made: it starts the download pass, not a
    // new run.
    if (sure)
        sure->onClick.AddListener([self] {
            if (!self) return;
            if (self->downloadSure) self->downloadSure->SetActive(false);
            self->StartCoroutine(HotFixManager::StartCheckFile());
        });
    if (cancel)
        cancel->onClick.AddListener([self] {
            if (!self) return;
            if (self->downloadSure) self->downloadSure->SetActive(false);
            Engine::Application::Quit();
        });
}

void HotFixUIBehavior::Update() {
    if (hf_iosload && hf_iosload->activeSelf()) {
        // Clockwise as seen on screen: the angle about the view axis goes down, kept in [0, 360).
        Engine::Transform& t = hf_iosload->transform();
        Engine::Vector3 angles = t.localEulerAngles();
        // With speed 6, an angle of 4 becomes -2, then 358. The outer fmod is for results that
        // were not negative: 10 becomes 4, then 364, then 4 again. The step is per frame, so the
        // spinner's pace follows the frame rate.
        angles.z = std::fmod(std::fmod(angles.z - static_cast<float>(speed), 360.0f) + 360.0f, 360.0f);
        t.SetLocalEulerAngles(angles);
    }
    RunRepeat(_tipsRepeat, &HotFixUIBehavior::ShowTips, *this);
    RunRepeat(_texsRepeat, &HotFixUIBehavior::ShowTexs, *this);
}

// Compares game time with the due time and makes at most one call per frame. The due time moves on
// before the call, so a change the call makes to the repeat would stand.
void HotFixUIBehavior::RunRepeat(Repeat& repeat, void (HotFixUIBehavior::*call)(), HotFixUIBehavior& self) {
    double now = Engine::Time::time();
    if (!repeat.on || now < repeat.next) return;
    // Adding to the old due time keeps the rhythm free of drift: due at 10 and run at 10.1, the
    // next is at 12. After a stall until 15, 12 is already past and the next becomes 17.
    repeat.next += RotationSeconds;
    if (repeat.next <= now) repeat.next = now + RotationSeconds;  // after a long stall, no burst
    (self.*call)();
}

// Runs from Awake and again whenever the message arrives, so it has to undo what an earlier set-up
// left behind.
void HotFixUIBehavior::InitHotFixUI() {
    Engine::Debug::Log("start HotFixUIBehavior.............");
    if (sliderProgress) sliderProgress->gameObject().SetActive(true);
    LoopShowHotFixBG();
    bool iosLook = Provider::GetServerType() == 1 &&
                   Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer;
    if (iosLook) {
        if (hf_load) hf_load->SetActive(false);
        if (hf_iosload) hf_iosload->SetActive(false);
        // Alpha 0 makes the bar and its texts invisible while their objects stay active, so
        // progress operations keep working on them.
        SetLookColour(0);
        _tipsRepeat.on = false;  // a rotation from an earlier set-up would overwrite the text below
        if (tipsText) {
            tipsText->gameObject().SetActive(true);
            tipsText->text = "正在启动游戏，请稍后...";
        }
        // Returning here skips GetHotFixTips, which would replace the fixed text and start the
        // tips rotation.
        return;
    }
    GetHotFixTips();
    if (hf_load) hf_load->SetActive(true);
    if (hf_iosload) hf_iosload->SetActive(false);
    SetLookColour(1);
}

// Replaces the whole colour, not just the alpha, so a tint set in the scene is lost.
void HotFixUIBehavior::SetLookColour(float alpha) {
    const Engine::Color white{1, 1, 1, alpha};
    if (hf_bg) hf_bg->color = white;
    if (hf_fill) hf_fill->color = white;
    if (labelProgress) labelProgress->color = white;
    if (percentText) percentText->color = white;
}

// The file test is repeated on each call, so a copy that arrives in P during the session is found
// by the next load. A file system error counts as no file, through the error code.
std::string HotFixUIBehavior::ChannelArtPath() {
    const std::string relative = "/hotfixchannel/" + GlobalDefine::ChannelStr() + "/hotfixtexture.ab";
    std::string persistent = Engine::Application::persistentDataPath() + relative;
    std::error_code ec;
    if (std::filesystem::is_regular_file(persistent, ec)) return persistent;
    return Engine::Application::streamingAssetsPath() + relative;
}

std::unique_ptr<Engine::AssetBundle> HotFixUIBehavior::OpenChannelArt() {
    std::string path = ChannelArtPath();
    auto bundle = Engine::AssetBundle::LoadFromFile(path);
    if (bundle) return bundle;
    std::string packed = Engine::Application::streamingAssetsPath() + "/hotfixchannel/" +
                         GlobalDefine::ChannelStr() + "/hotfixtexture.ab";
    // Equal paths mean S's bundle has already failed, so it is not tried twice. The result can be
    // null, and callers test for that.
    if (path != packed) {
        // A downloaded copy that does not open (cut short, damaged) must not leave the screen bare.
        Engine::Debug::LogWarning("the hot-update art bundle " + path + " does not open; using " + packed);
        bundle = Engine::AssetBundle::LoadFromFile(packed);
    }
    return bundle;
}

// Background: a forced picture, or every picture of the bundle in turn.
void HotFixUIBehavior::LoopShowHotFixBG() {
    std::unique_ptr<Engine::AssetBundle> bundle = OpenChannelArt();
    if (!bundle) return;  // no art: no picture, and nothing to tell the player
    bool done = false;
    if (Engine::Ref<Engine::Asset> text = bundle->LoadAsset(kBackgroundAsset, Engine::AssetKind::Text)) {
        std::vector<std::string> fields = SplitAll(text->text(), '|');
        // The second field decides and the first is ignored: "x|3" forces "3.png", while "x|null"
        // turns through all pictures. A text without a separator has one field and leaves the
        // present settings alone.
        if (fields.size() >= 2 && fields[1] != "null") {
            isLoopBg = false;
            textureIndex = fields[1];
            _texsRepeat.on = false;  // a forced picture never changes, whatever was shown before
            done = ShowPicture(*bundle, textureIndex + textureSuffix);
        } else if (fields.size() >= 2) {
            isLoopBg = true;
            LoadAllTextures(*bundle);
            ShowHotFixTexs();
            done = true;
        }
    }
    // Without a usable text the current settings apply; at first these are the fixed picture
    // "1.png".
    if (!done) UseLocalUrlTex(*bundle);
    bundle->Unload(false);  // closed; the pictures loaded from it stay while the object lives
    // The earlier bundle is let go last, once the picture has been chosen from the new one.
    _artBundle = std::move(bundle);
}

// Follows the present isLoopBg and textureIndex. The bundle stays open here; closing and keeping
// it is the caller's part.
void HotFixUIBehavior::UseLocalUrlTex(Engine::AssetBundle& bundle) {
    if (isLoopBg) {
        LoadAllTextures(bundle);
        ShowHotFixTexs();
        return;
    }
    _texsRepeat.on = false;
    ShowPicture(bundle, textureIndex + textureSuffix);
}

bool HotFixUIBehavior::ShowPicture(Engine::AssetBundle& bundle, const std::string& name) {
    Engine::Ref<Engine::Asset> picture = bundle.LoadAsset(name, Engine::AssetKind::Texture);
    // A missing texture clears the background instead of leaving the old picture. The result tells
    // whether the bundle had it, even when there is no _bg.
    if (_bg) _bg->texture = picture;
    return static_cast<bool>(picture);
}

void HotFixUIBehavior::LoadAllTextures(Engine::AssetBundle& bundle) {
    // The list is replaced but texsIndex is kept; ShowTexs brings it back into range if the new
    // list is shorter.
    texs = bundle.LoadAllAssets(Engine::AssetKind::Texture);
}

void HotFixUIBehavior::ShowHotFixTexs() {
    if (texs.empty()) {
        _texsRepeat.on = false;
        return;
    }
    // The first picture appears at once and the repeat supplies the next: started at time 10, it
    // is due at 12.
    ShowTexs();
    _texsRepeat = {true, Engine::Time::time() + RotationSeconds};
}

void HotFixUIBehavior::ShowTexs() {
    if (texs.empty()) return;
    // The index is checked on use, not after the increment: with three pictures it goes 0, 1, 2,
    // then 3, which becomes 0 here.
    if (texsIndex < 0 || texsIndex >= static_cast<int>(texs.size())) texsIndex = 0;
    if (_bg) _bg->texture = texs[texsIndex];
    ++texsIndex;
}

void HotFixUIBehavior::GetHotFixTips() {
    std::unique_ptr<Engine::AssetBundle> bundle = OpenChannelArt();
    // With no bundle, the tips and their rotation stay as they were.
    if (!bundle) return;
    Engine::Ref<Engine::Asset> text = bundle->LoadAsset(kTipsAsset, Engine::AssetKind::Text);
    // Line feeds only: a carriage return stays part of its tip.
    tips = text ? SplitAll(text->text(), '\n') : std::vector<std::string>{};
    // The tips are string copies by now, so the bundle can be unloaded together with its assets.
    bundle->Unload(true);
    ShowHotFixTips();
}

void HotFixUIBehavior::ShowHotFixTips() {
    if (!isShowTips) {
        // This also ends the picture rotation, which InitHotFixUI has started by the time the tips
        // are loaded.
        StopUpdateTips();
        return;
    }
    if (tips.empty()) {
        _tipsRepeat.on = false;
        if (tipsText) tipsText->text.clear();
        return;
    }
    ShowTips();
    _tipsRepeat = {true, Engine::Time::time() + RotationSeconds};
}

void HotFixUIBehavior::ShowTips() {
    if (tips.empty()) return;
    if (tipsIndex < 0 || tipsIndex >= static_cast<int>(tips.size())) tipsIndex = 0;
    if (tipsText) tipsText->text = "小贴士：" + tips[tipsIndex];
    ++tipsIndex;
}

// Takes a fraction, so 0.125 reads "12.5%". The bar's maximum is not touched: the fraction is
// drawn against whichever maximum was set last. The log adds the real seconds since the previous
// call.
void HotFixUIBehavior::SetProgressPrecent(float fraction) {
    double now = Engine::Time::realtimeSinceStartup();
    Engine::Debug::Log("progress precent:" + FormatShort(fraction) + "  " +
                       FormatShort(static_cast<float>(now - _recordTime)));
    _recordTime = now;
    if (sliderProgress) sliderProgress->SetValue(fraction);
    if (percentText) percentText->text = FormatShort(fraction * 100.f) + "%";
}

// Sets a new scale and empties the bar, whereas ResetProgress sets the scale and fills it.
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

// Like SetProgressPrecent but with two fixed decimals and no log line: 0.5 reads "50.00%".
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
        // "3/10" gives 3 of 10; a lone "3" counts as 3 of 3, a full bar. Both numbers are parsed
        // before the bar is touched, so malformed text leaves it unchanged, though the label below
        // still shows that text.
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

// Expects "bytes;files;show", as in "25165824;12;true". A missing count makes at() throw and ends
// in the same warning as a bad number; the flag, bar and percentage then keep their state.
void HotFixUIBehavior::StartCheck(const std::string& text) {
    std::vector<std::string> f = SplitAll(text, ';');
    try {
        dataSize = std::stod(f.at(0));
        dataCount = std::stoi(f.at(1));
    } catch (const std::exception&) {
        Engine::Debug::LogWarning("StartCheck: malformed text " + text);
        return;
    }
    // Exactly "true" turns the size display on; a missing third field means off. This is the
    // view's own static, separate from HotFixManager::isShowDown.
    isShowDown = f.size() > 2 && f[2] == "true";
    SetProgressMax(static_cast<float>(dataCount));
    if (percentText) {
        percentText->text = "0%";
        percentText->gameObject().SetActive(true);
    }
}

void HotFixUIBehavior::UpdateCheck(float verified) {
    // A count of 0 gives ratio 0 instead of a division by zero.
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
    // Hides the percentage alone; the next StartCheck shows it again.
    if (percentText) percentText->gameObject().SetActive(false);
}

void HotFixUIBehavior::ShowTipsPanel() {
    if (tipsPanel) tipsPanel->SetActive(true);
}

// Stops both rotations. The tip text is cleared, while the picture last shown stays.
void HotFixUIBehavior::StopUpdateTips() {
    Engine::Debug::Log("StopUpdateTips...........");
    _tipsRepeat.on = false;
    if (tipsText) tipsText->text.clear();
    _texsRepeat.on = false;
}
