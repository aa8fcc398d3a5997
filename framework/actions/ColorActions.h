// Colour actions: fade a colour linearly from its present value to a destination colour.
// CChangeColor fades a batcher sprite, CChangeColorMat a material's main colour (every element
// drawn with that material changes). Unlike the other actions they advance by a fixed
// completion step of 0.02 × rate per frame, not by the frame time, so a fade takes the same
// number of frames at any frame rate (duration 1: 51 frames). Channels are not clamped.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/sprites/SpriteManager.h"
#include "framework/actions/CAction.h"

namespace gd {

// The fade shared by every colour action; a subclass says where the colour is read and
// written. Colours are held as 4D vectors x = r, y = g, z = b, w = a.
class CColorAction : public CAction {
public:
    static void describe(engine::Describe<CColorAction>& d);

    engine::Vector4 _StartColor; // read from the target at runAction
    engine::Vector4 _DestinationColor;
    engine::Vector4 mvNormalized;     // unit direction in colour space
    engine::Vector4 mvColor4d;        // colour last applied
    engine::Color mColor{0, 0, 0, 0}; // colour last applied
    float mfDistanceMagnitude = 0;
    float mfMagnitudeDisplacement = 0; // completion accumulator
    float mfRate = 0;
    ActionState meState = ActionState::ActionNotRunning;

    // Does nothing while the target is missing: the action does not start.
    void runAction() override;
    void pauseAction() override;
    void resumeAction() override;
    void setCompletion(float completion) override;
    void start() override { _SelfUpdate = true; }
    void update() override;

    // The fixed completion step per frame is kFrameStep × rate.
    static constexpr float kFrameStep = 0.02f;

protected:
    void setUp(engine::Color pEndColor, float pDuration);
    virtual bool hasTarget() const = 0;
    virtual engine::Color readColor() const = 0;
    // Only called while hasTarget() is true.
    virtual void writeColor(engine::Color c) = 0;
};

// Fades a sprite of the sprite batcher through the sprite's set-colour operation.
class CChangeColor : public CColorAction {
public:
    static void describe(engine::Describe<CChangeColor>& d);

    engine::Ref<engine::Sprite> _TargetGameObjectSprite;

    void actionWith(engine::Sprite* pTargetObjectSprite, engine::Color pEndColor, float pDuration);

protected:
    bool hasTarget() const override { return static_cast<bool>(_TargetGameObjectSprite); }
    engine::Color readColor() const override { return _TargetGameObjectSprite->color(); }
    void writeColor(engine::Color c) override { _TargetGameObjectSprite->setColor(c); }
};

// Fades the main colour of a material (shared by every renderer or text holding it).
class CChangeColorMat : public CColorAction {
public:
    static void describe(engine::Describe<CChangeColorMat>& d);

    std::shared_ptr<engine::Material> _TargetMaterial;

    void actionWith(std::shared_ptr<engine::Material> pMaterial, engine::Color pEndColor, float pDuration);

protected:
    bool hasTarget() const override { return _TargetMaterial != nullptr; }
    engine::Color readColor() const override { return _TargetMaterial->color; }
    void writeColor(engine::Color c) override { _TargetMaterial->color = c; }
};

} // namespace gd
