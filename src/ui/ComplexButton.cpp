// Subscribing the compound button's controls and forwarding to the script callbacks.
#include "ui/ComplexButton.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "ui/RedDot.h"

// Connects up to six controls to six replaceable callbacks. Loading fills the references, OnEnable
// puts one listener on each control that is present, and OnDisable takes them off again. Listeners
// are added under this component's address as key, which is how OnDisable finds them without
// storing handles. A value change calls its callback directly, while a button click goes through
// Clicked, which also reports an empty callback. Names read here must match those in Serialize, or
// a saved scene loses the field.
void ComplexButton::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.ReadComponent(fields, "mainTgl", mainTgl);
    context.ReadComponent(fields, "mainSlider", mainSlider);
    context.ReadComponent(fields, "lockBtn", lockBtn);
    context.ReadComponent(fields, "normalBtn", normalBtn);
    context.ReadComponent(fields, "foreBtn", foreBtn);
    context.ReadComponent(fields, "overlayBtn", overlayBtn);
    context.ReadComponent(fields, "redDot", redDot);
    const std::string owner = "ComplexButton on \"" + name() + "\"";
    context.ReadList(fields, "labels", labels, owner);
    context.ReadList(fields, "imgs", imgs, owner);
    context.ReadList(fields, "objs", objs, owner);
}
void ComplexButton::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "mainTgl", mainTgl);
    ctx.WriteComponent(f, "mainSlider", mainSlider);
    ctx.WriteComponent(f, "lockBtn", lockBtn);
    ctx.WriteComponent(f, "normalBtn", normalBtn);
    ctx.WriteComponent(f, "foreBtn", foreBtn);
    ctx.WriteComponent(f, "overlayBtn", overlayBtn);
    ctx.WriteComponent(f, "redDot", redDot);
    ctx.WriteList(f, "labels", labels);
    ctx.WriteList(f, "imgs", imgs);
    ctx.WriteList(f, "objs", objs);
}

// The callback is the component's own field, passed by reference, so it is tested in its state at
// the moment of the click.
void ComplexButton::Clicked(const VoidDelegate& callback, const char* field) {
    if (callback)
        callback();
    else
        Engine::Debug::LogError(std::string(field) + " is empty delegate");
}

void ComplexButton::OnEnable() {
    // The handlers read the fields when called, so a later registration takes effect at once; each holds
    // a reference, so a handler left on a control outliving this component calls nothing.
    Engine::Ref<ComplexButton> self = this;
    if (auto* toggle = mainTgl.get())
        toggle->onValueChanged.AddListener(
            [self](bool on) {
                // Calling an empty std::function throws, so the callback is tested as well as the
                // component; a cleared one is skipped silently.
                if (self && self->onMainTglValueChanged) self->onMainTglValueChanged(on);
            },
            this);
    if (auto* slider = mainSlider.get())
        slider->onValueChanged.AddListener(
            [self](float value) {
                if (self && self->onMainSliderValueChanged) self->onMainSliderValueChanged(value);
            },
            this);
    // Pairs each button with a pointer to its callback member, not with the callback's present
    // value, so that the listener looks the callback up on each click.
    const std::pair<Engine::UI::Button*, VoidDelegate ComplexButton::*> buttons[] = {
        {lockBtn.get(), &ComplexButton::onLockBtnClick},
        {normalBtn.get(), &ComplexButton::onNormalBtnClick},
        {foreBtn.get(), &ComplexButton::onForeBtnClick},
        {overlayBtn.get(), &ComplexButton::onOverlayBtnClick}};
    // Must keep the order of the table above: index 2 has to be foreBtn in one and onForeBtnClick
    // in the other, or errors name the wrong field. The loop's bound of 4 goes with both arrays.
    const char* names[] = {"onLockBtnClick", "onNormalBtnClick", "onForeBtnClick", "onOverlayBtnClick"};
    for (size_t i = 0; i < 4; ++i) {
        Engine::UI::Button* button = buttons[i].first;
        VoidDelegate ComplexButton::*field = buttons[i].second;
        if (!button) continue;
        // The listener keeps this pointer after the local array is gone, which works because it
        // points to a string literal.
        const char* fieldName = names[i];
        button->onClick.AddListener(
            [self, field, fieldName] {
                if (self) self->Clicked(self.get()->*field, fieldName);
            },
            this);
    }
}

void ComplexButton::OnDisable() {
    // Removal goes through the controls the fields name now, so change a control reference between
    // OnDisable and the next OnEnable.
    if (auto* toggle = mainTgl.get()) toggle->onValueChanged.RemoveListenersWithKey(this);
    if (auto* slider = mainSlider.get()) slider->onValueChanged.RemoveListenersWithKey(this);
    for (auto* button : {lockBtn.get(), normalBtn.get(), foreBtn.get(), overlayBtn.get()})
        if (button) button->onClick.RemoveListenersWithKey(this);
}
