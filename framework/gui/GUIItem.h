// GUI items: the components on the direct children of a screen's root that give each item a
// type, a link to its screen's item manager, a lazy initialisation, a disabled look for buttons
// and state cycling for toggle buttons. Main thread only.
//
// An item object carries (see GUIItemsManager.h for the whole screen template):
//   - its picture as an engine::Image (colour neutral at 0.5 grey) and/or its label as an
//     engine::Text (give the Text a "material": the menu item animations fade that material);
//   - one GUI item component below (GUIItemImage, GUIItemText, GUIItemButton or GUIToggleButton),
//     with "_guiItemsManager": "." (the screen root) so that presses reach the manager from the
//     first frame on;
//   - for a pressable item, an engine::Button whose onClick binding reports the press:
//       { "object": ".", "method": "OnSelectedEvent", "passItem": true }   the manager decides
//     or, for a toggle, a binding to the toggle itself, which advances and then reports:
//       { "object": "SoundButton", "method": "toggleButtonAction" }        (path from the root)
//     The Button hands the handler the first GUIItem component of the pressed object.
//   - one menu item animation (MenuItemAnimations.h).
// The item manager tells items (and toggle states) apart by their object name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace gd {

class GUIItemsManager;

enum class eGUI_ITEM_TYPE : std::int32_t { Image = 0, Text = 1, Button = 2 };

// The base of every item; usable on its own as an untyped item.
class GUIItem : public engine::Component {
public:
    static void describe(engine::Describe<GUIItem>& d);

    // The manager that receives this item's selections. Set in the layout ("."), else taken from
    // the parent (the screen root) by Init. Does not own.
    engine::Ref<GUIItemsManager> _guiItemsManager;
    // Takes part in viewport scaling; Init runs lazily only while this is set.
    bool _bResizeRelativelyWithScreen = true;
    eGUI_ITEM_TYPE meGUIItemType = eGUI_ITEM_TYPE::Image;
    // Designed rectangle in pixels of the default resolution (ResizingDefaultSizes). Kept up to
    // date for authoring tools; the drawn element is placed by its Transform, not from these.
    float pi_X = 0, pi_Y = 0, pi_Width = 0, pi_Height = 0;
    // The designed position scaled by ResizingViewport::ratio (x, y; z and w stay 0).
    engine::Vector4 tempRect;
    // The item's own canvas image, taken by Init; empty when the object has none.
    engine::Ref<engine::Image> mGUITexture;
    bool mbInitialized = false;

    // Takes the image, finds the manager when unset and scales the designed size once.
    // Public; also run lazily by the viewport step.
    void Init();
    // Runs Init on the first frame on which this item resizes with the screen while a
    // ResizingViewport exists, then keeps tempRect current.
    void UpdateSizeWithViewPort();

    // The viewport step, each frame (GUIItemText replaces it with nothing).
    void update() override;

protected:
    // mGUITexture, or the object's Image when Init has not run yet; may be nullptr.
    engine::Image* itemImage() const;
};

class GUIItemImage : public GUIItem {
public:
    static void describe(engine::Describe<GUIItemImage>& d);
    void start() override;
};

class GUIItemText : public GUIItem {
public:
    static void describe(engine::Describe<GUIItemText>& d);
    void start() override;
    void update() override {}
};

// A button item that can be shown disabled. Pressing is the Button's business; mbDisabled is
// only the look (screens that must ignore a disabled button test it).
class GUIItemButton : public GUIItem {
public:
    static void describe(engine::Describe<GUIItemButton>& d);

    std::shared_ptr<engine::Texture> _texNormalState;
    std::shared_ptr<engine::Texture> _texDisabledState;
    bool mbDisabled = false;

    void start() override;
    // Stores the state and shows the disabled or the normal picture on the item's image. A
    // picture that is not configured leaves the image's present one.
    void setDisabled(bool pState);
};

// A button that cycles through state pictures and state names. State i shows
// _TextureForState[i] and renames the object to _StateNames[i] (or to mstrDefaultName, the
// object's name when the toggle started, where the names array has no entry i). Bind the
// Button's click to toggleButtonAction; the manager then sees the new state's name.
class GUIToggleButton : public GUIItem {
public:
    static void describe(engine::Describe<GUIToggleButton>& d);

    std::vector<std::shared_ptr<engine::Texture>> _TextureForState; // empty: the image's own picture
    std::vector<std::string> _StateNames;
    std::string mstrDefaultName;
    std::int32_t miCurrentSelectionIndex = 0;

    void start() override;
    // Advances to the next state (with one or no state picture it stays) and reports the toggle
    // to its manager's OnSelectedEvent after renaming. A toggle pressed before its manager was
    // found takes the parent's manager then; with none it reports to nobody (logged).
    void toggleButtonAction();
    // Shows the current state again (name and picture) without advancing.
    void toggleBackToNormalAction();
    // Shows the next state's picture without advancing or renaming.
    void showNextToggleIndex();

private:
    int nextIndex() const;
    void showState(int index, bool rename);
};

} // namespace gd
