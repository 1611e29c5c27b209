// The list entry's subscription and click.
#include "ui/ScrollRectItem.h"

#include "engine/Debug.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"

// Connects the button of a list entry to one replaceable callback. The references come from the
// scene document, Start subscribes to the button, and each click then passes through OnItemClick
// to whatever callback is set at that moment. RegOnClick may therefore be called before or after
// Start, and a new callback replaces the old one.
void ScrollRectItem::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.ReadComponent(fields, "itemBtn", itemBtn);
    context.ReadComponent(fields, "imgIconBack", imgIconBack);
    context.ReadComponent(fields, "imgFrame", imgFrame);
    context.ReadComponent(fields, "imgIcon", imgIcon);
    context.ReadComponent(fields, "labelNum", labelNum);
    context.ReadComponent(fields, "imgSelected", imgSelected);
}
void ScrollRectItem::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "itemBtn", itemBtn);
    ctx.WriteComponent(f, "imgIconBack", imgIconBack);
    ctx.WriteComponent(f, "imgFrame", imgFrame);
    ctx.WriteComponent(f, "imgIcon", imgIcon);
    ctx.WriteComponent(f, "labelNum", labelNum);
    ctx.WriteComponent(f, "imgSelected", imgSelected);
}

void ScrollRectItem::Start() {
    Engine::UI::Button* button = itemBtn.get();
    if (!button) {
        Engine::Debug::LogError("ScrollRectItem on \"" + name() +
                                "\" has no itemBtn: clicks cannot reach it");
        return;
    }
    // The listener captures a reference instead of a bare this and checks it on each click, so a
    // click that finds it empty does nothing.
    Engine::Ref<ScrollRectItem> self = this;
    button->onClick.AddListener(
        [self] {
            if (ScrollRectItem* item = self.get()) item->OnItemClick();
        },
        this);
}

void ScrollRectItem::OnItemClick() {
    // Calling an empty std::function throws, hence the test. The default callback is a lambda that
    // does nothing, which counts as set and logs no error.
    if (onItemClick)
        onItemClick();
    else
        Engine::Debug::LogError("onItemClick is empty delegate");
}
