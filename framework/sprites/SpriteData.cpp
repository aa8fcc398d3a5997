// SpriteData and its start-up component.
#include "framework/sprites/SpriteData.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gd {

// Connects a layout object to one batched sprite and passes operations on to it. start adds a
// SpriteStartUpScript, whose first update calls Init; Init needs both the batcher and the atlas
// handler, and opens the way for runAnimationWithAnimationName. Scale, colour, visibility and
// removal depend on _Sprite alone and work before Init too.
void SpriteData::describe(engine::Describe<SpriteData>& d) {
    d.field("_ArrAnimationdata", &SpriteData::_ArrAnimationdata)
        .field("_SpriteManager", &SpriteData::_SpriteManager)
        .field("_SpriteAtlasDataHandler", &SpriteData::_SpriteAtlasDataHandler)
        .field("_SpriteFrameName", &SpriteData::_SpriteFrameName)
        .field("_Sprite", &SpriteData::_Sprite)
        .field("_ZOrder", &SpriteData::_ZOrder)
        .method("Init", &SpriteData::Init)
        .method("removeSprite", &SpriteData::removeSprite)
        .method("onAnimationCompleted", &SpriteData::onAnimationCompleted)
        .method("runAnimationWithAnimationName", &SpriteData::runAnimationWithAnimationName);
}

void SpriteData::start() { tStartupScript = gameObject().addComponent<SpriteStartUpScript>(); }

void SpriteData::Init() {
    if (mbInitialized) {
        engine::Log::debug("Initiailization more than once");
        return;
    }
    // Leaves mbInitialized false, so Init may be called again after the references are set.
    if (!_SpriteManager || !_SpriteAtlasDataHandler) {
        engine::Log::debug("Sprite manager or atlas not available");
        return;
    }
    // The start-up component has done its work once Init gets this far, including when Init was
    // called by something else first.
    if (SpriteStartUpScript* startup = tStartupScript.get()) engine::destroy(startup);
    tStartupScript.reset();
    mbInitialized = true;
    getSpriteDataParamWithName(_SpriteFrameName);
}

const LoadedSpriteDataParams* SpriteData::getSpriteDataParamWithName(const std::string& p_filename) const {
    return findSpriteFrame(_SpriteAtlasDataHandler, p_filename);
}

// The scale is remembered even when no sprite is bound. With an original size of 64 x 32 pixels
// and 1/32 unit per pixel, scale (2, 1) gives a size of 4 x 1 units.
void SpriteData::setScale(engine::Vector2 pScale) {
    mfScale = pScale;
    if (engine::Sprite* sprite = _Sprite.get())
        sprite->setSize({pScale.x * mvSpriteOriginalSize.x * mfInversePTMRatio,
                         pScale.y * mvSpriteOriginalSize.y * mfInversePTMRatio});
}

void SpriteData::setColor(engine::Color pSpriteColor) {
    if (engine::Sprite* sprite = _Sprite.get()) sprite->setColor(pSpriteColor);
}

void SpriteData::setVisible(bool p_boolVal) {
    // The sprite stores the opposite flag, hidden, hence the negation.
    if (engine::Sprite* sprite = _Sprite.get()) sprite->setHidden(!p_boolVal);
}

void SpriteData::runAnimationWithAnimationName(const std::string& p_name) {
    if (!mbInitialized) {
        mdefaultAnimation = p_name;
        return;
    }
    engine::Sprite* sprite = _Sprite.get();
    if (!sprite) return;
    // The sprite's own batch plays it (the layout's _SpriteManager, when the layout is sound).
    if (engine::SpriteManager* batcher = sprite->manager()) batcher->playAnimation(*sprite, p_name);
}

void SpriteData::removeSprite() {
    engine::Sprite* sprite = _Sprite.get();
    if (!sprite) return;
    // Asks the sprite for its batcher instead of using _SpriteManager, so the sprite leaves the
    // batch that really holds it.
    if (engine::SpriteManager* batcher = sprite->manager())
        batcher->removeSprite(sprite);
    else
        engine::destroy(sprite); // in no batch: nothing else refers to it
    // With the reference cleared, later operations and a second removal do nothing.
    _Sprite.reset();
}

void SpriteData::onAnimationCompleted() {
    if (!animationCompleteCallBack) return;
    // The copy stays alive if the callback reassigns animationCompleteCallBack during the call.
    animationComplete call = animationCompleteCallBack;
    call();
}

void SpriteStartUpScript::describe(engine::Describe<SpriteStartUpScript>&) {}

void SpriteStartUpScript::update() {
    if (mbInitialized) return;
    // Set before the call because a successful Init destroys this component. It also means that a
    // refused Init is not retried from here.
    mbInitialized = true;
    if (SpriteData* data = gameObject().getComponent<SpriteData>()) data->Init();
}

} // namespace gd
