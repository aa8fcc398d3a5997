// GUI items: lazy initialisation with the viewport, the disabled look and toggle states.
#include "framework/gui/GUIItem.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "framework/gui/GUIItemsManager.h"
#include "framework/gui/Resizing.h"

namespace gd {

// ---------------------------------------------------------------- GUIItem

void GUIItem::describe(engine::Describe<GUIItem>& d) {
    // mbInitialized is registered along with the settings; if it is set to true from outside,
    // UpdateSizeWithViewPort() skips Init().
    d.field("_guiItemsManager", &GUIItem::_guiItemsManager)
        .field("_bResizeRelativelyWithScreen", &GUIItem::_bResizeRelativelyWithScreen)
        .field("meGUIItemType", &GUIItem::meGUIItemType)
        .field("pi_X", &GUIItem::pi_X)
        .field("pi_Y", &GUIItem::pi_Y)
        .field("pi_Width", &GUIItem::pi_Width)
        .field("pi_Height", &GUIItem::pi_Height)
        .field("tempRect", &GUIItem::tempRect)
        .field("mGUITexture", &GUIItem::mGUITexture)
        .field("mbInitialized", &GUIItem::mbInitialized)
        .method("Init", &GUIItem::Init)
        .method("UpdateSizeWithViewPort", &GUIItem::UpdateSizeWithViewPort);
}

// Call this once per item: every call multiplies pi_Width and pi_Height again.
// UpdateSizeWithViewPort() guards its own call with mbInitialized, which is set here first.
void GUIItem::Init() {
    mbInitialized = true;
    mGUITexture = gameObject().getComponent<engine::Image>();
    if (!_guiItemsManager) {
        // Only the direct parent is searched, so an item nested deeper needs its manager set in
        // the layout. A manager already set is kept.
        if (engine::Transform* parent = transform().parent())
            _guiItemsManager = parent->gameObject().getComponent<GUIItemsManager>();
    }
    if (_bResizeRelativelyWithScreen) {
        const ResizingDefaultSizes* sizes = ResizingDefaultSizes::Instance();
        // With a design width of 1024 on a 2048-pixel screen the factor is 0.5, so a width of 200
        // becomes 100. ResizingDefaultSizes::Instance() must yield an object by this point.
        pi_Width *= sizes->designWidth() / static_cast<float>(engine::Screen::width());
        pi_Height *= sizes->designHeight() / static_cast<float>(engine::Screen::height());
    }
}

void GUIItem::UpdateSizeWithViewPort() {
    const ResizingViewport* viewport = ResizingViewport::instance.get();
    // Leaving before Init() means that without a viewport the item stays uninitialised:
    // mGUITexture is empty and itemImage() has to search for the image.
    if (!_bResizeRelativelyWithScreen || !viewport) return;
    if (!mbInitialized) Init();
    // Computed from the unscaled pi_X each time, so repeated frames do not accumulate: pi_X 100 at
    // ratio 1.5 stays 150.
    tempRect.x = pi_X * viewport->ratio;
    tempRect.y = pi_Y * viewport->ratio;
}

void GUIItem::update() { UpdateSizeWithViewPort(); }

// The fallback result is not stored, so this also works for calls made before Init().
engine::Image* GUIItem::itemImage() const {
    if (engine::Image* image = mGUITexture.get()) return image;
    return gameObject().getComponent<engine::Image>();
}

// ---------------------------------------------------------------- concrete items

void GUIItemImage::describe(engine::Describe<GUIItemImage>& d) { d.inherit<GUIItem>(); }
// Overwrites whatever type the layout gave; a plain GUIItem keeps its configured value.
void GUIItemImage::start() { meGUIItemType = eGUI_ITEM_TYPE::Image; }

void GUIItemText::describe(engine::Describe<GUIItemText>& d) { d.inherit<GUIItem>(); }
void GUIItemText::start() { meGUIItemType = eGUI_ITEM_TYPE::Text; }

void GUIItemButton::describe(engine::Describe<GUIItemButton>& d) {
    d.inherit<GUIItem>()
        .field("_texNormalState", &GUIItemButton::_texNormalState)
        .field("_texDisabledState", &GUIItemButton::_texDisabledState)
        .field("mbDisabled", &GUIItemButton::mbDisabled);
}

// Sets the type only. An mbDisabled that was configured beforehand does not change the picture
// until setDisabled() is called.
void GUIItemButton::start() { meGUIItemType = eGUI_ITEM_TYPE::Button; }

// The state is stored even when there is no image or no matching picture, so mbDisabled stays
// reliable for screens that test it.
void GUIItemButton::setDisabled(bool pState) {
    mbDisabled = pState;
    const std::shared_ptr<engine::Texture>& picture = pState ? _texDisabledState : _texNormalState;
    engine::Image* image = itemImage();
    if (image && picture) image->texture = picture;
}

// ---------------------------------------------------------------- GUIToggleButton

void GUIToggleButton::describe(engine::Describe<GUIToggleButton>& d) {
    // Button bindings refer to these methods by their registered names, so renaming one breaks the
    // layouts that use it.
    d.inherit<GUIItem>()
        .field("_TextureForState", &GUIToggleButton::_TextureForState)
        .field("_StateNames", &GUIToggleButton::_StateNames)
        .field("mstrDefaultName", &GUIToggleButton::mstrDefaultName)
        .field("miCurrentSelectionIndex", &GUIToggleButton::miCurrentSelectionIndex)
        .method("toggleButtonAction", &GUIToggleButton::toggleButtonAction)
        .method("toggleBackToNormalAction", &GUIToggleButton::toggleBackToNormalAction)
        .method("showNextToggleIndex", &GUIToggleButton::showNextToggleIndex);
}

void GUIToggleButton::start() {
    // Must be read before the first showState(), which renames the object.
    mstrDefaultName = gameObject().name();
    if (_TextureForState.empty()) {
        // Leaves a single state, so nextIndex() returns 0 and a press at index 0 reports without
        // changing anything.
        if (const engine::Image* image = itemImage()) _TextureForState = {image->texture};
    }
}

int GUIToggleButton::nextIndex() const {
    // Signed on purpose: the unsigned size would turn a negative index into a huge number in the
    // modulo below.
    const int n = static_cast<int>(_TextureForState.size());
    if (n == 0) return miCurrentSelectionIndex; // nothing to cycle through
    // An index set out of range in a layout still lands on a state.
    return ((miCurrentSelectionIndex + 1) % n + n) % n;
}

// Name and picture are checked separately, so the two lists may differ in length. With three
// pictures and two names, state 2 shows its picture under mstrDefaultName.
void GUIToggleButton::showState(int index, bool rename) {
    if (rename) {
        const bool named = index >= 0 && index < static_cast<int>(_StateNames.size());
        gameObject().setName(named ? _StateNames[static_cast<std::size_t>(index)] : mstrDefaultName);
    }
    engine::Image* image = itemImage();
    if (image && index >= 0 && index < static_cast<int>(_TextureForState.size()))
        image->texture = _TextureForState[static_cast<std::size_t>(index)];
}

void GUIToggleButton::toggleButtonAction() {
    const int j = nextIndex();
    // With nothing to advance to, the name and picture stay, but the press is still reported
    // below.
    if (j != miCurrentSelectionIndex) {
        miCurrentSelectionIndex = j;
        showState(j, true);
    }
    if (!_guiItemsManager) {
        // Pressed before Init found the manager (or with no viewport scaler at all): the press
        // still belongs to the screen the toggle is on.
        if (engine::Transform* parent = transform().parent())
            _guiItemsManager = parent->gameObject().getComponent<GUIItemsManager>();
    }
    GUIItemsManager* manager = _guiItemsManager.get();
    if (!manager) {
        engine::Log::warning("GUIToggleButton '" + transform().path() + "': no item manager to report the press to");
        return;
    }
    // Comes after the renaming because the manager tells toggle states apart by object name.
    manager->OnSelectedEvent(this);
}

// Also undoes the preview of showNextToggleIndex(), as the index was not moved by it.
void GUIToggleButton::toggleBackToNormalAction() { showState(miCurrentSelectionIndex, true); }

void GUIToggleButton::showNextToggleIndex() {
    const int j = nextIndex();
    // The index stays put, so repeated calls show the same picture, the one the next
    // toggleButtonAction() will select.
    if (j != miCurrentSelectionIndex) showState(j, false);
}

} // namespace gd
