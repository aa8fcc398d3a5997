// AIManager: one bird's behaviour: it flies nose-first, is recycled when it leaves the field,
// lands or cracks an egg, is flung by a flick and raises the multiplier when a flung bird
// strikes another. AIHitEffect is the short-lived burst of pieces.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"

namespace engine {
class Animation;
class Collider;
class Rigidbody;
} // namespace engine

namespace gd {

class AIGenerationManager;
class ScoreManager;

enum _aiType { NORMAL = 0, FAST = 1 };

class AIManager : public engine::Component {
public:
    static void describe(engine::Describe<AIManager>& d);

    engine::Ref<AIGenerationManager> _myGenerationManager;
    engine::Ref<ScoreManager> _scoreManager;
    std::vector<engine::Ref<engine::GameObject>> _bodyParts;
    engine::Transform* myTransform = nullptr;
    engine::Vector3 _myStartPosition;
    std::vector<engine::Template> _CrackedEgg; // red, blue, white, green, pink
    engine::Template _diedAI;
    engine::Ref<engine::Animation> _myAnimation;
    engine::Vector3 _mOnPauseVelocity;
    bool _isFlicked = false;
    bool isCollided = false;
    std::int32_t counter = 0;
    _aiType _typeOfAI = NORMAL;
    float _collisionTime = 0;
    engine::Ref<engine::Collider> _mMyCollider;
    engine::Ref<engine::GameObject> _mgo;
    engine::Vector3 _mgoVelocity;

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    // Flings a bird in flight toward `hitPoint` (world) at twice its speed, spinning, with
    // gravity. True when it was flung: a parked bird or one that has just cracked an egg is not.
    bool AddForceOnFlick(engine::Vector3 hitPoint);
    void OnPauseStopAI();
    void OnResumeMoveAI();
    void OnGameRestart();
    void AddInList();
    void ResetValues();
    void LoadCrackedEgg(engine::GameObject* _mNormalEgg);

    engine::Rigidbody* body() const;

private:
    void onContact(engine::Collider& other);
    bool inPool() const;
};

class AIHitEffect : public engine::Component {
public:
    static void describe(engine::Describe<AIHitEffect>& d);

    std::vector<engine::Ref<engine::Rigidbody>> bodies;
    float _speed = 2.0f;
    float _angularVelocity = 8.0f;
    float _destroyTime = 1.0f;
    float _mStartTime = 0;

    void awake() override;
    void start() override;
    void update() override;
};

} // namespace gd
