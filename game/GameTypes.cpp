// One place that lists the game's component types.
#include "game/GameTypes.h"
#include "game/powerups/PowerUpTypes.h"
#include "game/screens/ScreenTypes.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/sprites/SpriteBatcherTypes.h"
#include "engine/sprites/SpriteManager.h"
#include "engine/ui/UITypes.h"
#include "framework/actions/ActionTypes.h"
#include "framework/actions/PlatformColorActions.h"
#include "framework/ads/AdsTypes.h"
#include "framework/analytics/AnalyticsTypes.h"
#include "framework/gui/GUITypes.h"
#include "framework/host/HostTypes.h"
#include "framework/host/desktop/DesktopTypes.h"
#include "framework/social/SocialTypes.h"
#include "framework/sound/SoundTypes.h"
#include "framework/sprites/SpriteTypes.h"
#include "framework/strings/StringsTypes.h"
#include "game/achievements/AchievementTracker.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/birds/AIGenerationFrequency.h"
#include "game/birds/AIGenerationManager.h"
#include "game/birds/AIManager.h"
#include "game/birds/BlobShadow.h"
#include "game/birds/ColourAidMark.h"
#include "game/birds/CrackedEggs.h"
#include "game/flick/FlickController.h"
#include "game/session/FieldCamera.h"
#include "game/session/GameManager.h"
#include "game/session/ImpactFeedback.h"
#include "game/session/LaunchScreen.h"
#include "game/session/MultiplierBadge.h"
#include "game/session/ScoreManager.h"
#include "game/session/ScoreTextureMovement.h"
#include "game/session/StatusOfGame.h"

namespace gd {

// The sprite batcher's types are not in this list because registerGameTypes() registers them
// itself, so a caller that needs only that function still gets them.
void registerAllTypes() {
    engine::Assets::registerCoreLoaders();
    engine::registerAnimationTypes();
    engine::registerPhysicsTypes();
    engine::registerRenderTypes();
    engine::registerAudioTypes();
    engine::registerUITypes();
    registerGameTypes();
}

// Runs the registration function of each framework folder, then adds the game's own types one by
// one, and leaves screens and power-ups to their own lists at the end. A new component type needs
// a line here or in one of those lists to be registered by this call.
void registerGameTypes() {
    namespace Registry = engine::Registry;
    engine::registerSpriteBatcherTypes();
    registerActionTypes();
    registerPlatformActionTypes();
    registerSpriteTypes();
    registerGUITypes();
    registerSoundTypes();
    registerStringsTypes();
    registerHostTypes();
    registerAdsTypes();
    registerSocialTypes();
    registerDesktopTypes();
    registerAnalyticsTypes();
    // The names are given without numbers, so only their position can tie them to the enumerators:
    // a value inserted in the middle of the enum needs its name at the same place here.
    Registry::addEnumNames(typeid(_gameStates), {"NOT_STARTED", "RUNNING", "PAUSED", "RESTART", "GAMEOVER"});
    Registry::addEnumNames(typeid(_aiType), {"NORMAL", "FAST"});
    Registry::addEnumNames(typeid(_flickStates), {"IDLE", "ACTIVE"});
    // The string is separate from the C++ type: renaming a class leaves the registered name as it
    // was, and changing the string breaks layouts that still use the old one.
    Registry::add<LaunchScreen>("LaunchScreen");
    Registry::add<StatusOfGame>("StatusOfGame");
    Registry::add<GameManager>("GameManager");
    Registry::add<ScoreManager>("ScoreManager");
    Registry::add<ScoreTextureMovement>("ScoreTextureMovement");
    Registry::add<MultiplierBadge>("MultiplierBadge");
    Registry::add<ImpactFeedback>("ImpactFeedback");
    Registry::add<FieldCamera>("FieldCamera");
    Registry::add<AchievementTracker>("AchievementTracker");
    // No include above is named after FeatherBurst, nor after ProjectileVelocity, AIHitEffect,
    // EggLiquidManager, TrailTest or twoDprojection. Their declarations come in through headers
    // with other names, so check these lines before removing an include that looks unused.
    Registry::add<FeatherBurst>("FeatherBurst");
    Registry::add<AIGenerationFrequency>("AIGenerationFrequency");
    Registry::add<AIGenerationManager>("AIGenerationManager");
    Registry::add<ProjectileVelocity>("ProjectileVelocity");
    Registry::add<AIManager>("AIManager");
    Registry::add<AIHitEffect>("AIHitEffect");
    Registry::add<CrackedEggs>("CrackedEggs");
    Registry::add<ColourAidMark>("ColourAidMark");
    Registry::add<BlobShadow>("BlobShadow");
    Registry::add<EggLiquidManager>("EggLiquidManager");
    Registry::add<AutoPlayer>("AutoPlayer");
    Registry::add<FlickController>("FlickController");
    Registry::add<TrailTest>("TrailTest");
    Registry::add<twoDprojection>("twoDprojection");
    registerScreenTypes();
    registerPowerUpTypes();
}

} // namespace gd
