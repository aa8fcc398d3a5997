// The colour actions whose targets live in the renderer and the canvas UI: CChangeColorGUITexture
// fades a canvas image's colour, CScreenChangeColor the scene's ambient light colour (the
// screen transition's fade to black; it needs no target and always starts). They share the
// fixed-step fade of ColorActions.h and are built as gd_framework_actions_platform, apart from
// the rest of the action engine, so that the engine can be used without render and ui.
#pragma once

#include "engine/ui/Image.h"
#include "framework/actions/ColorActions.h"

namespace gd {

class CChangeColorGUITexture : public CColorAction {
public:
    static void describe(engine::Describe<CChangeColorGUITexture>& d);

    engine::Ref<engine::Image> _TargetTexture;

    void actionWith(engine::Image* pTexture, engine::Color pEndColor, float pDuration);

protected:
    bool hasTarget() const override { return static_cast<bool>(_TargetTexture); }
    engine::Color readColor() const override { return _TargetTexture->color; }
    void writeColor(engine::Color c) override { _TargetTexture->color = c; }
};

class CScreenChangeColor : public CColorAction {
public:
    static void describe(engine::Describe<CScreenChangeColor>& d);

    void actionWith(engine::Color pEndColor, float pDuration) { setUp(pEndColor, pDuration); }

protected:
    bool hasTarget() const override { return true; }
    engine::Color readColor() const override;
    void writeColor(engine::Color c) override;
};

// Registers these two and every type of registerActionTypes (idempotent).
void registerPlatformActionTypes();

} // namespace gd
