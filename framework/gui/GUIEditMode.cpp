// GUIEditMode: one command per frame on the item's placement and its animations' conditions,
// and the fade flags kept in line with one fade setting.
#include "framework/gui/GUIEditMode.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "framework/gui/MenuItemAnimations.h"

namespace gd {

using engine::Vector2;
using engine::Vector3;

namespace {
// Moves an item's position and scale between its transform and the menu item animations on the
// same object, and copies one fade setting into their flags. start() derives that setting from the
// animations, then each update() runs at most one pending command and applies the setting if it
// differs from the one last applied. The animations are looked up afresh in every step and an
// absent one is skipped, so any combination of the three works. An exit animation runs the
// opposite way to an entry, so its end fields hold the start condition and its start scale the end
// condition.
Vector2 scaleXY(const engine::Transform& t) { return {t.localScale().x, t.localScale().y}; }
// Only x and y are replaced; the present z scale is written back so that a correction or a shown
// condition leaves depth alone.
void setScaleXY(engine::Transform& t, Vector2 s) { t.setLocalScale({s.x, s.y, t.localScale().z}); }

// width / height of the item's picture; 0 when it has none.
float pictureAspect(const engine::GameObject& obj) {
    const auto* image = obj.getComponent<engine::Image>();
    if (!image || !image->texture) return 0;
    const int w = image->texture->width(), h = image->texture->height();
    // Keeps a zero height out of the division. Both callers take 0 as "leave the scale as it is".
    if (w <= 0 || h <= 0) return 0;
    // The casts come before the division, since whole numbers would truncate: a 100 x 200 picture
    // gives 0.5, not 0.
    return static_cast<float>(w) / static_cast<float>(h);
}
} // namespace

void GUIEditMode::describe(engine::Describe<GUIEditMode>& d) {
    d.field("_CorrectWidth", &GUIEditMode::_CorrectWidth)
        .field("_CorrectHeight", &GUIEditMode::_CorrectHeight)
        .field("_SaveStartCondition", &GUIEditMode::_SaveStartCondition)
        .field("_SaveEndCondition", &GUIEditMode::_SaveEndCondition)
        .field("_ShowStartConditions", &GUIEditMode::_ShowStartConditions)
        .field("_ShowEndConditions", &GUIEditMode::_ShowEndConditions)
        .field("_fadeCondition", &GUIEditMode::_fadeCondition)
        .field("_CurFadeCondition", &GUIEditMode::_CurFadeCondition)
        .field("_fadeInOnEntry", &GUIEditMode::_fadeInOnEntry)
        .field("_fadeOutOnExit", &GUIEditMode::_fadeOutOnExit);
}

// MenuItemAnim has a single fade flag, so it supplies both directions first; a separate entry or
// exit animation then overrides its own half. With MenuItemAnim fading and an exit animation whose
// _FadeOut is false, the result is FadeInOnly. With none of the three present, the two flags keep
// the values they already had.
void GUIEditMode::start() {
    if (const auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        _fadeInOnEntry = anim->_FadeIn;
        _fadeOutOnExit = anim->_FadeIn;
    }
    if (const auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) _fadeInOnEntry = entry->_FadeIn;
    if (const auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>()) _fadeOutOnExit = exitAnim->_FadeOut;
    if (_fadeInOnEntry && _fadeOutOnExit)
        _fadeCondition = eFadeConditions::FadeInAndOut;
    else if (_fadeInOnEntry)
        _fadeCondition = eFadeConditions::FadeInOnly;
    else if (_fadeOutOnExit)
        _fadeCondition = eFadeConditions::FadeOutOnly;
    else
        _fadeCondition = eFadeConditions::NoFade;
}

// The else-if chain leaves lower-priority flags set for later frames. With _CorrectHeight and
// _SaveStartCondition both set, the first frame corrects the scale and the second saves the
// corrected one.
void GUIEditMode::update() {
    if (_CorrectHeight) {
        _CorrectHeight = false;
        correctHeight();
    } else if (_CorrectWidth) {
        _CorrectWidth = false;
        correctWidth();
    } else if (_SaveStartCondition) {
        _SaveStartCondition = false;
        saveStart();
    } else if (_SaveEndCondition) {
        _SaveEndCondition = false;
        saveEnd();
    } else if (_ShowStartConditions) {
        _ShowStartConditions = false;
        showStart();
    } else if (_ShowEndConditions) {
        _ShowEndConditions = false;
        showEnd();
    }
    // Not part of the chain above, so a fade change is applied even on a frame that ran a command.
    if (_fadeCondition != _CurFadeCondition) {
        // Remembering the condition makes this a one-time write per change; flags edited directly
        // on an animation afterwards stay until _fadeCondition changes again.
        _CurFadeCondition = _fadeCondition;
        applyFadeFlags();
    }
}

// Keeps the width and derives the height: with x scale 0.4 and a 200 x 100 picture (aspect 2), y
// becomes 0.2.
void GUIEditMode::correctHeight() {
    const float aspect = pictureAspect(gameObject());
    if (aspect <= 0) return;
    Vector2 s = scaleXY(transform());
    setScaleXY(transform(), {s.x, s.x / aspect});
}

// Keeps the height and derives the width: with y scale 0.3 and aspect 2, x becomes 0.6.
void GUIEditMode::correctWidth() {
    const float aspect = pictureAspect(gameObject());
    if (aspect <= 0) return;
    Vector2 s = scaleXY(transform());
    setScaleXY(transform(), {aspect * s.y, s.y});
}

// showStart() reads back exactly the fields written here, so change the two together.
void GUIEditMode::saveStart() {
    const Vector3 p = transform().position();
    const Vector2 s = scaleXY(transform());
    if (auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        anim->_StartPos = p;
        anim->_StartScale = s;
    }
    // An entry animation receives only the scale; its start position is not recorded.
    if (auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) entry->_StartScale = s;
    if (auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>()) {
        // The exit finishes where the item started, hence the end fields.
        exitAnim->_EndPos = p;
        exitAnim->_EndScale = s;
    }
}

void GUIEditMode::saveEnd() {
    const Vector3 p = transform().position();
    const Vector2 s = scaleXY(transform());
    if (auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        anim->_EndPos = p;
        anim->_EndScale = s;
    }
    if (auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) {
        entry->_EndPos = p;
        entry->_EndScale = s;
    }
    // The exit begins at the item's settled size; only the scale is kept for it.
    if (auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>()) exitAnim->_StartScale = s;
}

// Later components win: when both MenuItemAnim and an exit animation are present, the exit's end
// position and scale are what remains. With only an entry animation the position does not move.
void GUIEditMode::showStart() {
    if (const auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        transform().setPosition(anim->_StartPos);
        setScaleXY(transform(), anim->_StartScale);
    }
    if (const auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) setScaleXY(transform(), entry->_StartScale);
    if (const auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>()) {
        transform().setPosition(exitAnim->_EndPos);
        setScaleXY(transform(), exitAnim->_EndScale);
    }
}

// The same rule of the last writer applies: the entry's end position replaces MenuItemAnim's, and
// the exit's start scale replaces both earlier scales.
void GUIEditMode::showEnd() {
    if (const auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        transform().setPosition(anim->_EndPos);
        setScaleXY(transform(), anim->_EndScale);
    }
    if (const auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) {
        transform().setPosition(entry->_EndPos);
        setScaleXY(transform(), entry->_EndScale);
    }
    if (const auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>())
        setScaleXY(transform(), exitAnim->_StartScale);
}

void GUIEditMode::applyFadeFlags() {
    switch (_fadeCondition) {
    case eFadeConditions::NoFade: _fadeInOnEntry = false, _fadeOutOnExit = false; break;
    case eFadeConditions::FadeInOnly: _fadeInOnEntry = true, _fadeOutOnExit = false; break;
    case eFadeConditions::FadeOutOnly: _fadeInOnEntry = false, _fadeOutOnExit = true; break;
    case eFadeConditions::FadeInAndOut: _fadeInOnEntry = true, _fadeOutOnExit = true; break;
    }
    // Fade on entry.
    if (auto* anim = gameObject().getComponent<MenuItemAnim>()) {
        anim->_FadeIn = _fadeInOnEntry;
        anim->_VisibleOnStart = !_fadeInOnEntry;
    }
    if (auto* entry = gameObject().getComponent<MenuItemEntryAnim>()) {
        entry->_FadeIn = _fadeInOnEntry;
        // An item that fades in has to begin hidden; one that does not must be visible from the
        // start.
        entry->_VisibleOnStart = !_fadeInOnEntry;
    }
    // Fade on exit (a MenuItemAnim has one fade flag for both ways).
    if (auto* anim = gameObject().getComponent<MenuItemAnim>()) anim->_FadeIn = _fadeOutOnExit;
    if (auto* exitAnim = gameObject().getComponent<MenuItemExitAnim>()) {
        exitAnim->_FadeOut = _fadeOutOnExit;
        // Independent of the fade setting, because an exit begins with the item on screen.
        exitAnim->_VisibleOnStart = true;
    }
}

} // namespace gd
