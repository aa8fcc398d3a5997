// Registers the screens' component types.
#include "game/screens/ScreenTypes.h"

#include "engine/core/Layout.h"
#include "engine/core/Registry.h"
#include "game/screens/CounterScreen.h"
#include "game/screens/MyGameOverScreen.h"
#include "game/screens/MyHomeScreenManager.h"
#include "game/screens/MyInGameElements.h"
#include "game/screens/MyPauseScreen.h"
#include "game/screens/MyPingPongValue.h"
#include "game/screens/NewBestMoment.h"
#include "game/screens/OptOutManager.h"
#include "game/screens/SampleScreens.h"
#include "game/screens/ScreenDesignFit.h"
#include "game/screens/ScreenSteps.h"
#include "game/screens/SettingsCard.h"
#include "game/screens/TutorialPages.h"

namespace gd {

// Adds the screens' component types to the engine's registry, each under its own class name, and
// declares one check on layout templates. A type's fields and bindable methods are listed in its
// describe, not here. The check ties the countdown component to the four template names in
// ScreenNames, which the countdown steps through.
void registerScreenTypes() {
    namespace Registry = engine::Registry;
    Registry::add<ScreenDesignFit>("ScreenDesignFit");
    Registry::add<SettingsCard>("SettingsCard");
    Registry::add<SettingsButton>("SettingsButton");
    Registry::add<MyHomeScreenManager>("MyHomeScreenManager");
    Registry::add<MyHighScore>("MyHighScore");
    Registry::add<HomeScrenGUIItemsManager>("HomeScrenGUIItemsManager");
    Registry::add<MyAlphaBg>("MyAlphaBg");
    Registry::add<MyCreditsScreen>("MyCreditsScreen");
    Registry::add<MyInGameElements>("MyInGameElements");
    Registry::add<CounterScreen>("CounterScreen");
    // The countdown goes by its screens' names; a template of another name would stop on itself.
    engine::Layout::declareTemplateCheck("countdown",
                                         [](const engine::GameObject& root, const std::string& name) -> std::string {
                                             using namespace ScreenNames;
                                             // An empty result means the template passes.
                                             // Templates whose root has no CounterScreen pass
                                             // under any name; the others must match one of the
                                             // four names exactly, including case.
                                             if (!root.getComponent<CounterScreen>() || name == kCounter3 ||
                                                 name == kCounter2 || name == kCounter1 || name == kCounterGo)
                                                 return "";
                                             // A CounterScreen template named "CounterScreen4"
                                             // ends here, and the message quotes that name and
                                             // lists the four accepted ones. Check and message use
                                             // the same constants, so renaming one there changes
                                             // both.
                                             return "countdown screen '" + name + "' is not named " + kCounter3 + ", " +
                                                    kCounter2 + ", " + kCounter1 + " or " + kCounterGo;
                                         });
    Registry::add<AttemptsManager>("AttemptsManager");
    // Its base InGameMenuScreen is not added here; describe brings it in through inherit.
    Registry::add<MyPauseScreen>("MyPauseScreen");
    Registry::add<PauseScreenGUIItemsManager>("PauseScreenGUIItemsManager");
    Registry::add<MyGameOverScreen>("MyGameOverScreen");
    Registry::add<TutorialPage1>("TutorialPage1");
    Registry::add<TutorialPage2>("TutorialPage2");
    Registry::add<OptOutManager>("OptOutManager");
    Registry::add<SettingScreenGUIHandler>("SettingScreenGUIHandler");
    Registry::add<TilaScreenGUIItemsManager>("TilaScreenGUIItemsManager");
    Registry::add<MyPingPongValue>("MyPingPongValue");
    // The list is explicit: a new screen component needs its header above and an add call here.
    Registry::add<NewBestMoment>("NewBestMoment");
}

} // namespace gd
