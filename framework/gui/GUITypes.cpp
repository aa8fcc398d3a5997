// One place that lists the GUI framework's component types and enum names.
#include "framework/gui/GUITypes.h"

#include "engine/core/Registry.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"
#include "framework/actions/EaseActions.h"
#include "framework/actions/PlatformColorActions.h"
#include "framework/gui/FontSizeManager.h"
#include "framework/gui/GUIEditMode.h"
#include "framework/gui/GUIItem.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/MenuItemAnimations.h"
#include "framework/gui/Resizing.h"
#include "framework/gui/ScreenManager.h"
#include "framework/gui/ScreenTransition.h"

namespace gd {

// Runs the render, UI and platform action registrations first, then enters this framework's own
// names. Each string is the name a layout uses for a type or an enum value, so changing one breaks
// the layouts that use it, while the C++ class behind it can be renamed as long as its string
// stays.
void registerGUITypes() {
    namespace Registry = engine::Registry;
    engine::registerRenderTypes();
    engine::registerUITypes();
    registerPlatformActionTypes();
    Registry::addEnumNames(typeid(eGUI_ITEM_TYPE), {"Image", "Text", "Button"});
    Registry::addEnumNames(typeid(eGUI_ITEMS_MANAGER_STATE), {"Enter", "Settled", "Exiting", "ExitComplete"});
    Registry::addEnumNames(typeid(eFadeConditions), {"NoFade", "FadeInOnly", "FadeOutOnly", "FadeInAndOut"});
    // The menu item animations name their kinds and curves in layouts.
    Registry::addEnumNames(typeid(EaseType), {"EaseIn", "EaseOut", "EaseInOut"});
    // Only names are passed, no values, so each list has to follow the order of its enumerators. A
    // layout's "EaseCubic" must arrive as EaseActionType::EaseCubic for wrapInEase to pick the
    // cubic ease.
    Registry::addEnumNames(typeid(EaseActionType),
                           {"EaseNone", "EaseNormal", "EaseCubic", "EaseExponential", "EaseElastic"});
    Registry::add<GUIItem>("GUIItem");
    Registry::add<GUIItemImage>("GUIItemImage");
    Registry::add<GUIItemText>("GUIItemText");
    Registry::add<GUIItemButton>("GUIItemButton");
    Registry::add<GUIToggleButton>("GUIToggleButton");
    Registry::add<GUIItemsManager>("GUIItemsManager");
    Registry::add<ScreenManager>("ScreenManager");
    Registry::add<screenTransition>("screenTransition");
    // Only the three concrete animations are entered. Their common base MenuItemOneWayAnim has no
    // describe of its own; its fields reach the registry through describeOneWay, once per derived
    // type.
    Registry::add<MenuItemAnim>("MenuItemAnim");
    Registry::add<MenuItemEntryAnim>("MenuItemEntryAnim");
    Registry::add<MenuItemExitAnim>("MenuItemExitAnim");
    Registry::add<ResizingDefaultSizes>("ResizingDefaultSizes");
    Registry::add<ResizingViewport>("ResizingViewport");
    Registry::add<ResizingGUIText>("ResizingGUIText");
    Registry::add<ResizingGUITexture>("ResizingGUITexture");
    Registry::add<FontSizeManager>("FontSizeManager");
    Registry::add<GUIEditMode>("GUIEditMode");
}

} // namespace gd
