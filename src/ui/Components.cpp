// Every component type of the interface widgets' layer, by the name scene documents use.
#include "ui/Components.h"

#include "engine/ComponentRegistry.h"
#include "ui/ChainedReveal.h"
#include "ui/CircleList.h"
#include "ui/ComplexButton.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CopyRectTransform.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/Draggable.h"
#include "ui/EffectHelpers.h"
#include "ui/EmojiText.h"
#include "ui/HUDImage.h"
#include "ui/HUDText.h"
#include "ui/LoopImagedButton.h"
#include "ui/LoopScrollRect.h"
#include "ui/NicerOutline.h"
#include "ui/PolygonImage.h"
#include "ui/RedDot.h"
#include "ui/RegularScrollRect.h"
#include "ui/ScrollRectItem.h"
#include "ui/SizeFitters.h"
#include "ui/SmallToggleGroup.h"
#include "ui/ToggleEnable.h"
#include "ui/ToggledDropdown.h"
#include "ui/UIFollowTarget.h"
#include "ui/UserGuidance.h"

namespace UI {

// Ties each component class of this layer to the string that scene documents use for it, with one
// Register call per class. The strings are literals, separate from the class names, so renaming a
// class does not by itself change what scenes must say. A new widget needs its header included
// above and a line here before scenes can name it. The calls only pass a type and a name, and none
// uses the result of another.
void RegisterComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<HUDImage>("HUDImage");
    ComponentRegistry::Register<HUDText>("HUDText");
    ComponentRegistry::Register<RedDot>("RedDot");
    // The string equals what the class returns from TypeName, as it also does for the other
    // classes whose headers spell that method out; change the two together.
    ComponentRegistry::Register<ComplexButton>("ComplexButton");
    ComponentRegistry::Register<ScrollRectItem>("ScrollRectItem");
    ComponentRegistry::Register<SliderText>("SliderText");
    ComponentRegistry::Register<SortingOrderDynamitor>("SortingOrderDynamitor");
    ComponentRegistry::Register<Rotate>("Rotate");
    ComponentRegistry::Register<CameraAnimationManager>("CameraAnimationManager");
    ComponentRegistry::Register<IPadFit>("IPadFit");
    ComponentRegistry::Register<IpadFitMgr>("IpadFitMgr");
    ComponentRegistry::Register<CubeClass>("CubeClass");
    // This type and the next work as a pair: CopyRectTransform takes in only images whose object
    // also carries a CopyRectTransformItem, so a scene needs both names.
    ComponentRegistry::Register<CopyRectTransform>("CopyRectTransform");
    ComponentRegistry::Register<CopyRectTransformItem>("CopyRectTransformItem");
    ComponentRegistry::Register<AwakePlayAni>("AwakePlayAni");
    ComponentRegistry::Register<AwakeAlphaAnime>("AwakeAlphaAnime");
    ComponentRegistry::Register<ToggleEnable>("ToggleEnable");
    ComponentRegistry::Register<SmallToggleGroup>("SmallToggleGroup");
    // Derives from the engine's Button and also answers to Button's type names through IsA, yet
    // needs its own entry because a scene picks the class by this exact name.
    ComponentRegistry::Register<ConsecutiveReactButton>("ConsecutiveReactButton");
    ComponentRegistry::Register<LoopImagedButton>("LoopImagedButton");
    ComponentRegistry::Register<Draggable>("Draggable");
    ComponentRegistry::Register<PolygonImage>("PolygonImage");
    ComponentRegistry::Register<ToggledDropdown>("ToggledDropdown");
    // Likewise a subclass with its own entry: a scene must name this type, not the standard
    // module, to get the pointer data it builds before any press.
    ComponentRegistry::Register<CustomStandaloneInputModule>("CustomStandaloneInputModule");
    ComponentRegistry::Register<EmojiText>("EmojiText");
    ComponentRegistry::Register<NicerOutline>("NicerOutline");
    ComponentRegistry::Register<CircleList>("CircleList");
    ComponentRegistry::Register<RegularScrollRect>("RegularScrollRect");
    ComponentRegistry::Register<LoopScrollRect>("LoopScrollRect");
    ComponentRegistry::Register<GridSizeFitter>("GridSizeFitter");
    ComponentRegistry::Register<SliderSize>("SliderSize");
    ComponentRegistry::Register<UIFollowTarget>("UIFollowTarget");
    ComponentRegistry::Register<UserGuidance>("UserGuidance");
}

}  // namespace UI
