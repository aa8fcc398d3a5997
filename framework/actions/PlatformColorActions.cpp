// Canvas-image and ambient-light colour actions.
#include "framework/actions/PlatformColorActions.h"

#include "engine/core/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/ui/UITypes.h"
#include "framework/actions/ActionTypes.h"

namespace gd {

void CChangeColorGUITexture::describe(engine::Describe<CChangeColorGUITexture>& d) {
    d.inherit<CColorAction>().field("_TargetTexture", &CChangeColorGUITexture::_TargetTexture);
}

void CChangeColorGUITexture::actionWith(engine::Image* pTexture, engine::Color pEndColor, float pDuration) {
    // Only the reference is stored here; the image's colour is read and written later through
    // readColor and writeColor.
    _TargetTexture = pTexture;
    setUp(pEndColor, pDuration);
}

// Registers no field of its own, since the colour it drives lives in RenderSettings and not in a
// target object.
void CScreenChangeColor::describe(engine::Describe<CScreenChangeColor>& d) { d.inherit<CColorAction>(); }

engine::Color CScreenChangeColor::readColor() const { return engine::RenderSettings::ambientLight(); }

// The ambient light is one shared setting: when two such fades run together, the later write in a
// frame wins.
void CScreenChangeColor::writeColor(engine::Color c) { engine::RenderSettings::setAmbientLight(c); }

void registerPlatformActionTypes() {
    registerActionTypes();
    engine::registerUITypes(); // field types named in layout messages
    engine::Registry::add<CChangeColorGUITexture>("CChangeColorGUITexture");
    engine::Registry::add<CScreenChangeColor>("CScreenChangeColor");
}

} // namespace gd
