// Physics world behaviour, stepped through the engine at 0.02 s per frame: resting, kinematic
// bodies, contact and trigger reports, leaving and rejoining the simulation, ray casts,
// gravity, compound bodies, input validation and callbacks that destroy things.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestContext.h"

using namespace engine;

namespace {

using gdtest::ContactLog;

using Lines = std::vector<std::string>;

// The tolerance applies to each axis separately, not to the distance between the two points. The
// checks are non-fatal, so one call can report up to three failing axes, and a NaN component
// fails.
void expectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// GoogleTest builds a new fixture for each test, so the engine, the physics world and settings
// such as gravity start over each time. Tests create objects with the helpers, advance time with
// frames() and then read transforms, bodies and logs.
class PhysicsTest : public ::testing::Test {
protected:
    // At 0.02 s per frame, 50 frames are one second; the expected distances below are worked out
    // from that.
    void frames(int n) { ctx.step(n); }

    // The position is set before the caller adds a collider or body, so those components start out
    // at the right place. The tag matters as much as the name, because contact logs identify the
    // other side by its tag.
    GameObject* object(const std::string& name, Vector3 pos, const std::string& tag) {
        GameObject* g = eng.createGameObject(name);
        g->setTag(tag);
        g->transform().setPosition(pos);
        return g;
    }
    // A static box, 20 x 1 x 20 by default, top face at pos.y + size.y / 2.
    GameObject* box(const std::string& name, Vector3 pos, Vector3 size = {20, 1, 20},
                    const std::string& tag = "Ground") {
        // No Rigidbody is added, which is what makes the box static. A test that wants it to move
        // adds one to the returned object.
        GameObject* g = object(name, pos, tag);
        g->addComponent<BoxCollider>()->setSize(size);
        return g;
    }
    // A dynamic sphere of radius 0.5.
    GameObject* ball(const std::string& name, Vector3 pos, const std::string& tag = "Ball") {
        // The tag defaults to "Ball" whatever the name is, so a log line reads "collision Ball"
        // for a ball named "A" or "Bird".
        GameObject* g = object(name, pos, tag);
        g->addComponent<SphereCollider>()->setRadius(0.5f);
        g->addComponent<Rigidbody>();
        return g;
    }
    // Attach the log before stepping the frames under test, since contacts reported earlier are
    // not in it.
    ContactLog* log(GameObject* g) { return g->addComponent<ContactLog>(); }

    // Members are initialised in declaration order, and both eng and world are taken from ctx, so
    // ctx has to stay first.
    gdtest::TestContext ctx{{.physics = true, .registerTypes = registerPhysicsTypes}};
    Engine& eng = ctx.engine();
    PhysicsWorld* world = ctx.physics();
};

// ---------------------------------------------------------------- resting and gravity

struct RestCase {
    const char* name;
    // Adds the collider to an object that has no Rigidbody yet; the test adds the body afterwards.
    std::function<void(GameObject*)> addShape;
    float restY; // centre height on a box whose top is at y = 0.5
};

TEST_F(PhysicsTest, DynamicBodiesComeToRestOnAStaticBox) {
    // Each restY is 0.5 for the ground's top plus half the shape's height. The capsule lies on its
    // side and so rests on its radius, 0.5 + 0.5 = 1.0; the box scaled by 2 is 2 high, 0.5 + 1 =
    // 1.5.
    const RestCase cases[] = {
        {"sphere", [](GameObject* g) { g->addComponent<SphereCollider>()->setRadius(0.5f); }, 1.0f},
        {"box", [](GameObject* g) { g->addComponent<BoxCollider>(); }, 1.0f},
        {"capsule lying along x",
         [](GameObject* g) { g->addComponent<CapsuleCollider>()->setDirection(CapsuleDirection::X); }, 1.0f},
        {"scaled box",
         [](GameObject* g) {
             g->transform().setLocalScale({2, 2, 2});
             g->addComponent<BoxCollider>();
         },
         1.5f},
    };
    // Steps of 4 put the four shapes at x = -8, -4, 0 and 4. That keeps them clear of each other
    // and inside the ground, which spans -10 to 10.
    float x = -8;
    box("Ground", {0, 0, 0});
    std::vector<GameObject*> made;
    for (const RestCase& c : cases) {
        GameObject* g = object(c.name, {x, 4, 0}, "Ball");
        c.addShape(g);
        // Angular drag takes spin out of the shapes; a sphere left rolling could still fail the
        // speed limit checked at the end.
        g->addComponent<Rigidbody>()->setAngularDrag(1.0f);
        made.push_back(g);
        x += 4;
    }
    frames(200);
    // The made objects and the cases share an index, so the two lists must be filled in the same
    // order.
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto* rb = made[i]->getComponent<Rigidbody>();
        EXPECT_NEAR(made[i]->transform().position().y, cases[i].restY, 0.03f);
        EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    }
}

TEST_F(PhysicsTest, GravityCanBeSwitchedOffPerBodyAndChangedForTheWorld) {
    GameObject* falling = ball("Falling", {0, 10, 0});
    GameObject* floating = ball("Floating", {5, 10, 0});
    floating->getComponent<Rigidbody>()->setUseGravity(false);
    frames(50); // 1 s
    // From rest, a fall of more than 4 m in one second shows that gravity acts at full strength
    // rather than merely being present.
    EXPECT_LT(falling->transform().position().y, 6.0f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 10.0f);

    // Switching it back on, and a sideways world gravity, take effect on the next step.
    floating->getComponent<Rigidbody>()->setUseGravity(true);
    Physics::setGravity({4, 0, 0});
    EXPECT_EQ(Physics::gravity(), (Vector3{4, 0, 0}));
    frames(50);
    // The formula gives 5 + 0.5 * 4 * 1 = 7. Stepping adds a little: 4 * 0.0004 * 50 * 51 / 2 =
    // 2.04, so the body ends near 7.04, well within the 0.1 allowed.
    EXPECT_NEAR(floating->transform().position().x, 5 + 0.5f * 4 * 1.0f, 0.1f);
    // The new gravity has no y part and this body had gathered no downward speed before, so its
    // height must not change even though gravity is on for it again.
    EXPECT_NEAR(floating->transform().position().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsTest, AngularVelocityIsInRadiansPerSecondAboutWorldAxes) {
    GameObject* g = ball("Spinner", {0, 0, 0});
    auto* rb = g->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    // Drag would shorten the turn below 90 degrees and lower the speed that is compared within
    // 1e-4 at the end.
    rb->setAngularDrag(0);
    rb->setAngularVelocity({0, kPi, 0});
    // 25 frames * 0.02 s * pi rad/s = pi / 2, which takes forward from (0, 0, 1) to (1, 0, 0).
    frames(25); // half a second: a quarter turn, +z toward +x like Quaternion::angleAxis(90, up)
    expectNear(g->transform().forward(), Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), 0.01f,
               "forward");
    expectNear(rb->angularVelocity(), {0, kPi, 0}, 1e-4f, "angular velocity");
}

// ---------------------------------------------------------------- kinematic bodies

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndFollowsItsTransform) {
    GameObject* platform = box("Platform", {0, 5, 0}, {2, 1, 2}, "Platform");
    auto* rb = platform->addComponent<Rigidbody>();
    // A body is dynamic unless told otherwise, so without this call the platform would fall.
    rb->setKinematic(true);
    frames(50);
    // Exact equality is intended: stepping must not write even a rounding error back into the
    // transform of a kinematic body.
    EXPECT_EQ(platform->transform().position(), (Vector3{0, 5, 0}));

    // Moved by code: a ball dropped where it now is lands on it.
    platform->transform().setPosition({6, 5, 0});
    GameObject* b = ball("Ball", {6, 8, 0});
    ContactLog* platformLog = log(platform);
    frames(100);
    // The platform's top is at 5 + 0.5 = 5.5, and the ball's radius adds 0.5.
    EXPECT_NEAR(b->transform().position().y, 6.0f, 0.03f);
    EXPECT_EQ(platformLog->lines, (Lines{"collision Ball"}));
    EXPECT_EQ(platform->transform().position(), (Vector3{6, 5, 0}));
}

TEST_F(PhysicsTest, BecomingKinematicStopsTheBodyAndAVelocitySetMeanwhileIsUsedLater) {
    GameObject* g = ball("Bird", {0, 10, 0});
    auto* rb = g->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({1, 0, 0});
    frames(10);
    rb->setKinematic(true);
    // Checked before any frame is stepped: the switch itself clears the old (1, 0, 0) velocity,
    // which must not return later.
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    Vector3 parked = g->transform().position();
    rb->setVelocity({0, 0, 3}); // kept, not applied while kinematic
    frames(10);
    EXPECT_EQ(g->transform().position(), parked);
    EXPECT_EQ(rb->velocity(), (Vector3{0, 0, 3}));
    rb->setKinematic(false);
    // 50 frames * 0.02 s * 3 m/s = 3 m along z. The x of the parked position has to hold as well,
    // which shows that the earlier velocity is gone.
    frames(50);
    expectNear(g->transform().position(), parked + Vector3{0, 0, 3}, 1e-3f, "moved on with the kept velocity");
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, ContactEnterIsReportedOnceToBothSidesWithTheOtherTag) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* b = ball("Ball", {0, 3, 0});
    ContactLog* groundLog = log(ground);
    ContactLog* ballLog = log(b);
    // Three seconds leave the ball lying on the ground for many frames, so a single log line shows
    // that a lasting touch is not reported again.
    frames(150); // lands and rests
    ASSERT_EQ(ballLog->lines, (Lines{"collision Ground"}));
    ASSERT_EQ(groundLog->lines, (Lines{"collision Ball"}));

    // Bound to the log's first entry and read only before the second drop below adds another one.
    const Collision& seenByBall = ballLog->hits[0];
    // gameObject, collider and rigidbody describe the other side, while thisCollider is the
    // receiver's own. The ground has no Rigidbody, hence the null.
    EXPECT_EQ(seenByBall.gameObject, ground);
    EXPECT_EQ(seenByBall.collider, ground->getComponent<BoxCollider>());
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.thisCollider, b->getComponent<SphereCollider>());
    // The velocity is the other side's minus the receiver's own. The centre drops 2 m, from 3 to
    // 1, which at about 9.8 m/s2 gives roughly 6.3 m/s, so 5 leaves some room.
    EXPECT_GT(seenByBall.relativeVelocity.y, 5.0f); // the ground rises toward the falling ball
    ASSERT_FALSE(seenByBall.contacts.empty());
    expectNear(seenByBall.contacts[0].normal, {0, 1, 0}, 1e-3f, "normal from the ground toward the ball");
    // The contact lies on the ground's top face, at 0 + 0.5.
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.5f, 0.05f);
    EXPECT_EQ(groundLog->hits[0].rigidbody, b->getComponent<Rigidbody>());
    expectNear(groundLog->hits[0].contacts[0].normal, {0, -1, 0}, 1e-3f, "normal from the ball toward the ground");

    // Lifted off and dropped again: a new touch, reported again.
    b->transform().setPosition({0, 3, 0});
    // Moving the ball away ends the old touch, and that is what allows a second enter report when
    // it lands again.
    frames(150);
    EXPECT_EQ(ballLog->lines, (Lines{"collision Ground", "collision Ground"}));
}

TEST_F(PhysicsTest, TriggerReportsToBothSidesAndDoesNotPush) {
    GameObject* zone = box("Zone", {0, 0, 0}, {4, 1, 4}, "Zone");
    // The zone keeps its shape and is still detected, but it no longer holds anything up. Without
    // the flag the ball would stop at y = 1.
    zone->getComponent<BoxCollider>()->setTrigger(true);
    GameObject* b = ball("Ball", {0, 3, 0});
    ContactLog* zoneLog = log(zone);
    ContactLog* ballLog = log(b);
    frames(60);
    EXPECT_LT(b->transform().position().y, -3.0f); // fell straight through
    EXPECT_EQ(ballLog->lines, (Lines{"trigger Zone"}));
    EXPECT_EQ(zoneLog->lines, (Lines{"trigger Ball"}));
}

TEST_F(PhysicsTest, TriggerOnAMovingBodyReportsAgainstASolidCollider) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* b = ball("Ball", {0, 3, 0});
    // Here the flag sits on the moving side and the ground stays solid. One trigger in a pair is
    // enough to turn the whole contact into a trigger report without a push.
    b->getComponent<SphereCollider>()->setTrigger(true);
    ContactLog* groundLog = log(ground);
    ContactLog* ballLog = log(b);
    frames(60);
    EXPECT_LT(b->transform().position().y, -3.0f);
    EXPECT_EQ(ballLog->lines, (Lines{"trigger Ground"}));
    EXPECT_EQ(groundLog->lines, (Lines{"trigger Ball"}));

    // No longer a trigger: it now stops on the ground it is dropped on.
    b->getComponent<SphereCollider>()->setTrigger(false);
    b->transform().setPosition({0, 3, 0});
    // Clears the speed gathered in the 1.2 s fall, so the second drop starts from rest as the
    // first one did.
    b->getComponent<Rigidbody>()->setVelocity(Vector3::zero());
    frames(100);
    EXPECT_NEAR(b->transform().position().y, 1.0f, 0.03f);
    // The old entry stays and the new one is a collision: the kind of report follows the flag as
    // it is when the touch begins.
    EXPECT_EQ(ballLog->lines, (Lines{"trigger Ground", "collision Ground"}));
}

// One row for a pair of overlapping boxes A and B, checked from A's side only. An empty
// expectedOnA means that A must hear nothing. bKinematic has an effect only when bHasBody is set.
struct PairCase {
    const char* name;
    bool aKinematic; // a always has a body
    bool bHasBody, bKinematic, bTrigger;
    Lines expectedOnA;
    // Placed last with a default so that rows which leave detection on can omit it.
    bool aDetectsCollisions = true;
};

TEST_F(PhysicsTest, OnlyPairsWithSomethingMovingOrATriggerOnABodyAreReported) {
    // The rows spell out the rule: two solid colliders are reported only if at least one has a
    // non-kinematic body, while a trigger is reported even when nothing is dynamic. Switching
    // detection off silences a pair that would otherwise report.
    const PairCase cases[] = {
        {"dynamic vs static", false, false, false, false, {"collision B"}},
        {"kinematic vs static", true, false, false, false, {}},
        {"kinematic vs static trigger", true, false, false, true, {"trigger B"}},
        {"kinematic vs kinematic", true, true, true, false, {}},
        {"kinematic vs kinematic trigger", true, true, true, true, {"trigger B"}},
        {"kinematic vs dynamic", true, true, false, false, {"collision B"}},
        {"dynamic with detection off vs static", false, false, false, false, {}, false},
    };
    // Without gravity the dynamic boxes stay beside their partners, so each row is decided by the
    // overlap it starts with.
    Physics::setGravity(Vector3::zero());
    float x = 0;
    std::vector<ContactLog*> logs;
    for (const PairCase& c : cases) {
        GameObject* a = box(std::string(c.name) + " A", {x, 0, 0}, {1, 1, 1}, "A");
        auto* body = a->addComponent<Rigidbody>();
        body->setKinematic(c.aKinematic);
        body->setDetectCollisions(c.aDetectsCollisions);
        // The boxes are 1 wide and their centres 0.9 apart, so they overlap by 0.1 and touch from
        // the first step.
        GameObject* b = box(std::string(c.name) + " B", {x + 0.9f, 0, 0}, {1, 1, 1}, "B");
        b->getComponent<BoxCollider>()->setTrigger(c.bTrigger);
        if (c.bHasBody) b->addComponent<Rigidbody>()->setKinematic(c.bKinematic);
        logs.push_back(log(a));
        // Pairs stand 10 apart, so a box meets only its own partner.
        x += 10;
    }
    // The overlap exists from the start, so a few frames are enough for any report to arrive.
    frames(3);
    for (std::size_t i = 0; i < logs.size(); ++i) EXPECT_EQ(logs[i]->lines, cases[i].expectedOnA) << cases[i].name;
}

TEST_F(PhysicsTest, ChildColliderBelongsToTheBodyAndReportsToItsObject) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* bird = object("Bird", {0, 3, 0}, "AI");
    bird->addComponent<SphereCollider>()->setRadius(0.5f);
    bird->addComponent<Rigidbody>();
    GameObject* inner = object("Inner", {0, 0, 0}, "AIInnerBody");
    // With false the child keeps its local values instead of its world position; the next line
    // then places it relative to the bird.
    inner->transform().setParent(&bird->transform(), false);
    inner->transform().setLocalPosition({0, -1.0f, 0}); // a flat base below: it touches first
    auto* innerCollider = inner->addComponent<BoxCollider>();
    // The box reaches down to -1.0 - 0.25 = -1.25 below the bird's centre and the sphere only to
    // -0.5, so the ground meets the child's collider first.
    innerCollider->setSize({2, 0.5f, 2});
    ContactLog* birdLog = log(bird);
    ContactLog* innerLog = log(inner);
    ContactLog* groundLog = log(ground);
    frames(100);

    // The child has no Rigidbody of its own; its collider belongs to the one on its parent.
    EXPECT_EQ(innerCollider->attachedRigidbody(), bird->getComponent<Rigidbody>());
    ASSERT_EQ(birdLog->lines, (Lines{"collision Ground"}));
    EXPECT_EQ(birdLog->hits[0].thisCollider, innerCollider);
    // Reports go to the object that holds the body. The child's own log stays empty although its
    // collider made the contact.
    EXPECT_TRUE(innerLog->lines.empty());
    // Seen from the ground, the contact names the collider that was touched: gameObject and tag
    // are the child's, while rigidbody is the parent's.
    ASSERT_EQ(groundLog->lines, (Lines{"collision AIInnerBody"}));
    EXPECT_EQ(groundLog->hits[0].collider, innerCollider);
    EXPECT_EQ(groundLog->hits[0].gameObject, inner);
    EXPECT_EQ(groundLog->hits[0].rigidbody, bird->getComponent<Rigidbody>());
    // The body rests on its child's shape and carries the child along.
    EXPECT_NEAR(inner->transform().position().y, 0.75f, 0.05f);
}

// ---------------------------------------------------------------- surfaces

// Highest the body's object climbs after it first comes down through `below`, over `n` frames.
float reboundHeight(gdtest::TestContext& ctx, GameObject* g, float below, int n) {
    // If the object never comes below the limit, this value is returned. It lies under every
    // minRebound used here, so a body that failed to fall also fails the test.
    float best = -1e9f;
    bool fell = false;
    for (int i = 0; i < n; ++i) {
        ctx.step();
        float y = g->transform().position().y;
        // The flag latches, so the starting height is not counted but everything after the first
        // pass is. A ball dropped from 5 with a limit of 1.2 starts counting just before it lands
        // at 1.0.
        if (y < below) fell = true;
        if (fell) best = std::max(best, y);
    }
    return best;
}

struct BounceCase {
    const char* name;
    // A 4 m drop brings the centre from 5 to 1. With 0.7 on both sides the product is 0.49; height
    // goes with the square of speed, so the ball climbs about 0.24 * 4 = 0.96 m, to roughly 1.96.
    float ball, ground; // bounciness of each side
    float minRebound, maxRebound;
};

// Bounciness combines as the product of both sides': a ball only bounces off a ground that
// bounces too, and the defaults (no bounce) leave it lying.
TEST_F(PhysicsTest, BouncinessOfBothSidesDecidesTheRebound) {
    const BounceCase cases[] = {
        {"defaults", Collider::kDefaultBounciness, Collider::kDefaultBounciness, -1, 1.3f}, // rests at 1.0
        {"one side only", 1, 0, -1, 1.3f},
        {"both fully", 1, 1, 3.5f, 5.5f},      // back up about where it fell from
        {"both half", 0.7f, 0.7f, 1.4f, 2.8f}, // 0.49 of the speed: a quarter of the height
    };
    float x = 0;
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* ground = box(std::string("Ground ") + c.name, {x, 0, 0}, {4, 1, 4});
        ground->getComponent<Collider>()->setBounciness(c.ground);
        GameObject* b = ball(std::string("Ball ") + c.name, {x, 5, 0}); // falls 4 m onto y = 0.5
        b->getComponent<Collider>()->setBounciness(c.ball);
        b->getComponent<Rigidbody>()->setAngularDrag(0);
        // This steps the whole world for 3 s, so the earlier balls go on moving too. They are 10
        // apart and do not disturb this one.
        float rebound = reboundHeight(ctx, b, 1.2f, 150);
        EXPECT_GT(rebound, c.minRebound);
        EXPECT_LT(rebound, c.maxRebound);
        x += 10;
    }
}

// A box slid across the ground: without friction it keeps going, with friction it stops short.
TEST_F(PhysicsTest, FrictionOfBothSidesStopsASlidingBody) {
    // Each call builds its own floor and crate and steps the world. The floors lie 10 apart in z
    // and are 4 wide, so the runs do not meet, and at 200 long a crate cannot slide off the end.
    auto slide = [&](const std::string& name, float z, float friction) {
        GameObject* ground = box("Floor " + name, {0, 0, z}, {200, 1, 4});
        ground->getComponent<Collider>()->setFriction(friction);
        // The crate starts exactly at rest height, 0.5 for the floor's top plus half its own
        // height.
        GameObject* crate = object("Crate " + name, {0, 1.0f, z}, "Crate");
        crate->addComponent<BoxCollider>()->setFriction(friction);
        auto* rb = crate->addComponent<Rigidbody>();
        frames(20); // settles on the floor
        rb->setVelocity({5, 0, 0});
        frames(100);
        return crate->transform().position().x;
    };
    const float slippery = slide("ice", 0, 0);
    const float rough = slide("sand", 10, 1);
    EXPECT_NEAR(slippery, 10, 0.5f) << "5 m/s for 2 s";
    // With a friction coefficient of 1 and gravity near 9.8, the crate stops after about v^2 / 2g
    // = 25 / 19.6 = 1.3 m.
    EXPECT_LT(rough, 3.0f);
}

// A body whose colliders differ in surface: each contact point takes the surface of the
// collider it is on.
TEST_F(PhysicsTest, EachColliderOfACompoundBodyKeepsItsOwnSurface) {
    // Builds a body from two half-height boxes that differ in bounciness and returns how high it
    // rebounds. Stacked at +0.25 and -0.25 they form a cube of side 1, which comes to rest at y =
    // 1.
    auto drop = [&](const std::string& name, float x, bool bouncyBelow) {
        GameObject* ground = box("Ground " + name, {x, 0, 0}, {4, 1, 4});
        ground->getComponent<Collider>()->setBounciness(1);
        GameObject* body = object("Body " + name, {x, 5, 0}, "Body");
        // The body exists before it has any collider; the two parts join it as they are parented
        // and given their shapes.
        body->addComponent<Rigidbody>()->setAngularDrag(0);
        auto part = [&](float y, float bounciness) {
            GameObject* g = object("Part", {0, 0, 0}, "Part");
            g->transform().setParent(&body->transform(), false);
            g->transform().setLocalPosition({0, y, 0});
            auto* c = g->addComponent<BoxCollider>();
            c->setSize({1, 0.5f, 1});
            c->setBounciness(bounciness);
        };
        // The lower part touches the ground; the upper one comes first either way, so the body's
        // first collider is never the one that decides.
        part(0.25f, bouncyBelow ? 0.0f : 1.0f);
        part(-0.25f, bouncyBelow ? 1.0f : 0.0f);
        return reboundHeight(ctx, body, 1.2f, 150);
    };
    // The ground is fully bouncy, so the product is decided by the lower part: 1 * 1 sends the
    // body back up, while 1 * 0 leaves it lying near 1.0.
    EXPECT_GT(drop("bouncy below", 0, true), 3.0f);
    EXPECT_LT(drop("dull below", 10, false), 1.5f);
}

// ---------------------------------------------------------------- leaving the simulation

TEST_F(PhysicsTest, DisabledColliderStopsContactsAndReEnablingBringsItBack) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* b = ball("Ball", {0, 3, 0});
    ContactLog* ballLog = log(b);
    frames(100);
    ASSERT_EQ(ballLog->lines, (Lines{"collision Ground"}));

    auto* groundCollider = ground->getComponent<BoxCollider>();
    // The ball is already resting at this point, so taking the ground away must also set a resting
    // body moving again.
    groundCollider->setEnabled(false);
    RaycastHit hit;
    // No frame has run since the collider was disabled, so the change must reach queries at once.
    // The ray goes down at x = 5 to stay clear of the ball.
    EXPECT_FALSE(Physics::raycast({{5, 10, 0}, {0, -1, 0}}, hit)); // the ground is not hit either
    frames(40);
    EXPECT_LT(b->transform().position().y, -1.0f); // fell through

    groundCollider->setEnabled(true);
    b->transform().setPosition({0, 3, 0});
    b->getComponent<Rigidbody>()->setVelocity(Vector3::zero());
    frames(100);
    EXPECT_NEAR(b->transform().position().y, 1.0f, 0.03f);
    // The second line shows that the touch was forgotten when the ground went away; otherwise
    // landing on it again would pass as the old contact.
    EXPECT_EQ(ballLog->lines, (Lines{"collision Ground", "collision Ground"}));
}

TEST_F(PhysicsTest, DeactivatedObjectLeavesTheSimulationAndKeepsItsVelocity) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* b = ball("Ball", {0, 3, 0});
    // The counts are read without stepping a frame: adding components and switching an object on
    // or off take effect immediately.
    EXPECT_EQ(world->colliderCount(), 2);
    EXPECT_EQ(world->bodyCount(), 1);

    b->setActive(false);
    EXPECT_EQ(world->colliderCount(), 1);
    EXPECT_EQ(world->bodyCount(), 0);
    auto* rb = b->getComponent<Rigidbody>();
    // The component accepts a velocity while it has no body in the world and hands it over when
    // the object is activated again.
    rb->setVelocity({2, 0, 0}); // set while out of the world
    frames(25);
    EXPECT_EQ(b->transform().position(), (Vector3{0, 3, 0}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({{0, 10, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.gameObject, ground); // the inactive ball is not hit

    b->setActive(true);
    // Gravity goes off so that only the stored velocity moves the ball: 50 * 0.02 s * 2 m/s = 2 m.
    Physics::setGravity(Vector3::zero());
    frames(50);
    EXPECT_NEAR(b->transform().position().x, 2.0f, 1e-3f);

    // A deactivated ground lets it fall.
    Physics::setGravity(PhysicsWorld::kDefaultGravity);
    ground->setActive(false);
    // The ball is at x = 2, y = 3, still above the 20 m ground, so only the ground's absence lets
    // it get below -1 within this second.
    frames(50);
    EXPECT_LT(b->transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, CollidersOfARemovedBodyBecomeStatic) {
    GameObject* b = ball("Ball", {0, 3, 0});
    Engine::current().destroy(b->getComponent<Rigidbody>()); // at the end of this frame
    frames(1);
    // Taken after the frame in which the body is removed, because the ball may still fall during
    // that frame.
    Vector3 left = b->transform().position();
    frames(25);
    EXPECT_EQ(b->transform().position(), left);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({{0, 10, 0}, {0, -1, 0}}, hit));
    // The collider outlives its body and can still be hit, but now reports no Rigidbody, like the
    // static boxes.
    EXPECT_EQ(hit.gameObject, b);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitWithItsPointAndIncludesTriggers) {
    // Along z the zone spans 4.5 to 5.5, the wall 9.5 to 10.5 and the ball 14.5 to 15.5. No frame
    // is stepped in this test, so the queries must find objects that were only just created.
    GameObject* zone = box("Zone", {0, 0, 5}, {2, 2, 1}, "Zone");
    zone->getComponent<BoxCollider>()->setTrigger(true);
    GameObject* wall = box("Wall", {0, 0, 10}, {2, 2, 1}, "Wall");
    GameObject* mover = ball("Mover", {0, 0, 15});
    mover->getComponent<Rigidbody>()->setKinematic(true);

    struct Case {
        const char* name;
        Ray ray;
        float maxDistance;
        GameObject* expected; // nullptr: no hit
        Vector3 point;
        Vector3 normal;
    };
    // For the slanted ray, (0, 3, 2) + (0, -2, 3) = (0, 1, 5), on the zone's top face. The two
    // limits bracket the front face at 4.5: a length of 4.0 misses it and 4.6 reaches it.
    const Case cases[] = {
        {"trigger first", {{0, 0, 0}, {0, 0, 1}}, kInfiniteDistance, zone, {0, 0, 4.5f}, {0, 0, -1}},
        {"unnormalised direction", {{0, 0, 0}, {0, 0, 7}}, kInfiniteDistance, zone, {0, 0, 4.5f}, {0, 0, -1}},
        {"from between", {{0, 0, 7}, {0, 0, 1}}, kInfiniteDistance, wall, {0, 0, 9.5f}, {0, 0, -1}},
        {"body behind", {{0, 0, 12}, {0, 0, 1}}, kInfiniteDistance, mover, {0, 0, 14.5f}, {0, 0, -1}},
        {"from the far side", {{0, 0, 30}, {0, 0, -1}}, kInfiniteDistance, mover, {0, 0, 15.5f}, {0, 0, 1}},
        {"slanted onto the top", {{0, 3, 2}, {0, -2, 3}}, kInfiniteDistance, zone, {0, 1, 5}, {0, 1, 0}},
        {"too short", {{0, 0, 0}, {0, 0, 1}}, 4.0f, nullptr, {}, {}},
        {"just long enough", {{0, 0, 0}, {0, 0, 1}}, 4.6f, zone, {0, 0, 4.5f}, {0, 0, -1}},
        {"misses", {{0, 5, 0}, {0, 0, 1}}, kInfiniteDistance, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool any = Physics::raycast(c.ray, hit, c.maxDistance);
        // Fatal on purpose: going on after a mismatch could read through a null expected object
        // below.
        ASSERT_EQ(any, c.expected != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.gameObject, c.expected);
        EXPECT_EQ(hit.collider, c.expected->getComponent<Collider>());
        expectNear(hit.point, c.point, 0.02f, "point");
        expectNear(hit.normal, c.normal, 0.02f, "normal");
        // Distance is in world units whatever the direction's length: the ray with direction (0,
        // 0, 7) must still report 4.5, not 4.5 / 7.
        EXPECT_NEAR(hit.distance, Vector3::distance(c.ray.origin, c.point), 0.02f);
    }

    RaycastHit bodyHit;
    ASSERT_TRUE(Physics::raycast({{0, 0, 12}, {0, 0, 1}}, bodyHit));
    EXPECT_EQ(bodyHit.rigidbody, mover->getComponent<Rigidbody>());

    // All hits come back ordered from near to far. The trigger is included and does not end the
    // ray.
    std::vector<RaycastHit> all = Physics::raycastAll({{0, 0, 0}, {0, 0, 1}});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject, zone);
    EXPECT_EQ(all[1].gameObject, wall);
    EXPECT_EQ(all[2].gameObject, mover);
    // The ball's surface begins at 14.5, beyond the limit of 12, so the zone and the wall remain.
    EXPECT_EQ(Physics::raycastAll({{0, 0, 0}, {0, 0, 1}}, 12.0f).size(), 2u);
}

TEST_F(PhysicsTest, RaycastPicksTheChildColliderOfACompoundBody) {
    GameObject* bird = object("Bird", {0, 0, 10}, "AI");
    bird->addComponent<SphereCollider>()->setRadius(1.0f);
    bird->addComponent<Rigidbody>()->setUseGravity(false);
    GameObject* wing = object("Wing", {3, 0, 10}, "AIInnerBody");
    // With true the wing keeps its world position (3, 0, 10), which makes it (3, 0, 0) relative to
    // the bird.
    wing->transform().setParent(&bird->transform(), true);
    wing->addComponent<BoxCollider>();
    frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({{3, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject, wing);
    EXPECT_EQ(hit.collider->tag(), "AIInnerBody");
    // The hit names the child as the object but the parent's Rigidbody as the body, the same split
    // that contact reports use.
    EXPECT_EQ(hit.rigidbody, bird->getComponent<Rigidbody>());
    ASSERT_TRUE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject, bird);
    EXPECT_NEAR(hit.point.z, 9.0f, 0.02f);

    // The child moved by code relative to its body, after the body's own write-back.
    wing->transform().setLocalPosition({-3, 0, 0});
    // No step runs in between, so the query itself has to pick up the child's new offset. The last
    // ray checks that the old spot is empty.
    ASSERT_TRUE(Physics::raycast({{-3, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject, wing);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
    EXPECT_FALSE(Physics::raycast({{3, 0, 0}, {0, 0, 1}}, hit));
}

TEST_F(PhysicsTest, QueriesSeePlacementsSetByCodeInTheSameFrame) {
    GameObject* wall = box("Wall", {0, 0, 10}, {2, 2, 1}, "Wall");
    GameObject* b = ball("Ball", {0, 20, 0});
    // Keeps the ball at y = 20, well off the rays, until the test moves it into their path.
    b->getComponent<Rigidbody>()->setUseGravity(false);
    frames(1);
    RaycastHit hit;
    wall->transform().setPosition({0, 0, 6});
    ASSERT_TRUE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    // The wall is 1 deep, so its near face is at 6 - 0.5.
    EXPECT_NEAR(hit.point.z, 5.5f, 0.02f);

    b->transform().setPosition({0, 0, 3}); // a dynamic body teleported by code
    ASSERT_TRUE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject, b);
    EXPECT_NEAR(hit.point.z, 2.5f, 0.02f);

    wall->transform().setLocalScale({1, 1, 3}); // now 3 deep: the face nearest the origin is at 4.5
    // The ball is moved out of the way again; left at z = 3 it would be hit before the wall.
    b->transform().setPosition({0, 20, 0});
    ASSERT_TRUE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);

    wall->getComponent<BoxCollider>()->setCenter({0, 0, 1}); // shifted 1 local unit = 3 world units
    ASSERT_TRUE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    // The centre is now at 6 + 3 = 9 and half the scaled depth is 1.5, so the near face is at 7.5.
    EXPECT_NEAR(hit.point.z, 7.5f, 0.02f);
}

TEST_F(PhysicsTest, RayWithoutADirectionHitsNothingAndSaysSo) {
    box("Wall", {0, 0, 0});
    LogCapture cap;
    RaycastHit hit;
    // The ray starts above the box, so a direction pointing down would hit it. Zero length and NaN
    // must each count as no hit instead of reaching the solver as a bad vector.
    EXPECT_FALSE(Physics::raycast({{0, 5, 0}, {0, 0, 0}}, hit));
    EXPECT_TRUE(cap.containsPart("has no usable direction"));
    EXPECT_FALSE(Physics::raycast({{0, 5, 0}, {0, std::nanf(""), 0}}, hit));
}

// ---------------------------------------------------------------- validation

TEST_F(PhysicsTest, VelocityThatIsNotFiniteIsLoggedAndZeroed) {
    struct Case {
        const char* name;
        Vector3 velocity, angular;
        const char* line;
    };
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"nan velocity", {nan, 0, 0}, {}, "Rigidbody on 'Ball': velocity (nan, 0, 0) is not finite; using zero"},
        {"infinite velocity", {0, -inf, 0}, {}, "Rigidbody on 'Ball': velocity (0, -inf, 0) is not finite; using zero"},
        {"nan angular velocity",
         {},
         {0, 0, nan},
         "Rigidbody on 'Ball': angular velocity (0, 0, nan) is not finite; using zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* b = ball("Ball", {0, 10, 0});
        auto* rb = b->getComponent<Rigidbody>();
        // These valid values are set before the capture starts, so the single expected log line
        // can only come from the bad value.
        rb->setVelocity({1, 1, 1});
        rb->setAngularVelocity({1, 1, 1});
        LogCapture cap;
        // A row without an angular value tests the linear setter. NaN compares unequal to zero, so
        // the (0, 0, nan) row takes the other branch.
        if (c.angular == Vector3{})
            rb->setVelocity(c.velocity);
        else
            rb->setAngularVelocity(c.angular);
        EXPECT_TRUE(cap.contains(c.line));
        EXPECT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(rb->velocity().isFinite());
        EXPECT_TRUE(rb->angularVelocity().isFinite());
        // A value that is not finite would spread into the position during stepping, so the
        // results are checked again after a few frames.
        frames(5);
        EXPECT_TRUE(b->transform().position().isFinite());
        EXPECT_TRUE(rb->velocity().isFinite());
        // The next case drops its ball at the same spot, so this one has to be gone first; the
        // frame after the call completes the removal.
        Engine::current().destroy(b);
        frames(1);
    }
}

TEST_F(PhysicsTest, SettersRefuseValuesThatMakeNoSense) {
    GameObject* b = ball("Ball", {0, 10, 0});
    auto* rb = b->getComponent<Rigidbody>();
    LogCapture cap;
    rb->setMass(0);
    rb->setMass(-3);
    rb->setDrag(-1);
    b->getComponent<SphereCollider>()->setRadius(std::nanf(""));
    // A refused value leaves the previous one in place: mass and drag keep their defaults, the
    // radius the 0.5 given by ball(). Each of the four calls logs one line.
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(b->getComponent<SphereCollider>()->radius(), 0.5f);
    EXPECT_EQ(cap.lines().size(), 4u);
    EXPECT_TRUE(cap.containsPart("Rigidbody on 'Ball': mass 0"));
    EXPECT_TRUE(cap.contains("SphereCollider on 'Ball': radius is not finite; kept the previous one"));
}

// ---------------------------------------------------------------- layouts

class PhysicsLayoutTest : public PhysicsTest {
protected:
    // Loads a document as scene "Test" and returns an empty string on success or the layout
    // error's text, so tests can compare messages directly. The callback holds its own copy of the
    // document, because the argument may be a temporary that ends with the call.
    std::string load(const nlohmann::json& doc) {
        eng.setSceneSource({{"Test"}, [doc](const std::string&, Scene& into) -> std::string {
                                try {
                                    Layout::buildScene(doc, "scenes/Test.json", into);
                                    return "";
                                } catch (const LayoutError& e) {
                                    return e.what();
                                }
                            }});
        return eng.loadSceneNow("Test");
    }
};

TEST_F(PhysicsLayoutTest, SceneGravityIsReadFromTheLayout) {
    auto doc = nlohmann::json::parse(R"({
        "settings": { "gravity": [0, -2, 0] },
        "objects": [
          { "name": "Ball", "position": [0, 10, 0],
            "components": [ { "type": "SphereCollider", "radius": 0.5 },
                            { "type": "Rigidbody", "mass": 2, "angularDrag": 0 } ] },
          { "name": "Pill", "position": [5, 10, 0],
            "components": [ { "type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": "X",
                              "isTrigger": true } ] }
        ]})");
    ASSERT_EQ(load(doc), "");
    EXPECT_EQ(world->gravity(), (Vector3{0, -2, 0}));
    GameObject* ball = GameObject::find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getComponent<Rigidbody>()->mass(), 2.0f);
    // The drop is 2 * 0.0004 * 1275 = 1.02 m, which leaves the ball at 8.98. Its mass of 2 must
    // not change that.
    frames(50);
    // Semi-implicit Euler over 50 steps of 0.02 s: drop = g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(ball->transform().position().y, 10 - 2 * 0.0004f * 50 * 51 / 2, 1e-3f);

    // The capsule lies along x: 3 long, 0.5 thick, and is hit as a trigger.
    RaycastHit hit;
    // The ball's top is now at about 9.48, below the ray at y = 10, so the capsule is the first
    // hit, at 5 - 1.5 = 3.5.
    ASSERT_TRUE(Physics::raycast({{0, 10, 0}, {1, 0, 0}}, hit));
    EXPECT_EQ(hit.gameObject->name(), "Pill");
    EXPECT_NEAR(hit.point.x, 3.5f, 0.02f);

    // A scene without the setting gets the default.
    ASSERT_EQ(load(nlohmann::json::parse(R"({"objects": []})")), "");
    EXPECT_EQ(world->gravity(), PhysicsWorld::kDefaultGravity);
}

TEST_F(PhysicsLayoutTest, SurfacesAreReadFromTheLayoutAndValuesOutOfRangeAreClamped) {
    auto doc = nlohmann::json::parse(R"({
        "objects": [
          { "name": "Pad", "components": [ { "type": "BoxCollider", "size": [4, 1, 4], "bounciness": 2 } ] },
          { "name": "Ball", "position": [0, 5, 0],
            "components": [ { "type": "SphereCollider", "radius": 0.5, "friction": 0.2, "bounciness": 1 },
                            { "type": "Rigidbody", "angularDrag": 0 } ] }
        ]})");
    // Has to exist before the load, because the clamping message is written while the layout is
    // read.
    LogCapture capture;
    ASSERT_EQ(load(doc), "");
    GameObject* b = GameObject::find("Ball");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getComponent<Collider>()->friction(), 0.2f);
    EXPECT_GT(reboundHeight(ctx, b, 1.2f, 150), 3.0f) << "the pad's 2 counts as 1";
    EXPECT_TRUE(capture.containsPart("bounciness is outside 0..1; clamped"));
}

TEST_F(PhysicsLayoutTest, BadGravityIsALayoutErrorNamingTheSetting) {
    struct Case {
        const char* gravity;
        const char* message;
    };
    // The rows cover a component of the wrong type, too few components and a value that is not an
    // array. The first message counts components from zero, so "down" is number 1.
    const Case cases[] = {
        {R"([0, "down", 0])",
         "scenes/Test.json: at /settings/gravity: gravity component 1 is not a finite number: \"down\""},
        {R"([0, -9.81])", "scenes/Test.json: at /settings/gravity: expected gravity as [x, y, z], got [0,-9.81]"},
        {R"(9.81)", "scenes/Test.json: at /settings/gravity: expected gravity as [x, y, z], got 9.81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity);
        // Each gravity text is inserted as raw JSON, which lets a row hold something other than an
        // array.
        auto doc =
            nlohmann::json::parse(std::string(R"({"settings": {"gravity": )") + c.gravity + R"(}, "objects": []})");
        EXPECT_EQ(load(doc), c.message);
    }
    auto badDirection = nlohmann::json::parse(R"({"objects": [
        { "name": "P", "components": [ { "type": "CapsuleCollider", "direction": 3 } ] } ]})");
    // Only the path to the faulty field is checked here, not the wording of the message.
    EXPECT_NE(load(badDirection).find("/objects/0/components/0/direction"), std::string::npos);
}

// Layers from the layout: two balls on layer 1 pass through each other (1 with 1 ignored) and
// both land on the ground (layer 0); moved to layer 0 by code, the next pair touches again.
TEST_F(PhysicsLayoutTest, IgnoredLayerPairsDoNotTouchAndTheSettingIsChecked) {
    auto doc = nlohmann::json::parse(R"({
        "settings": { "ignoreLayerCollisions": [[1, 1]] },
        "objects": [
          { "name": "Ground", "tag": "Ground", "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
          { "name": "Low", "tag": "Ball", "layer": 1, "position": [0, 1, 0],
            "components": [ { "type": "SphereCollider", "radius": 0.5 }, { "type": "Rigidbody" } ] },
          { "name": "High", "tag": "Ball", "layer": 1, "position": [0, 3, 0],
            "components": [ { "type": "SphereCollider", "radius": 0.5 }, { "type": "Rigidbody" } ] }
        ]})");
    ASSERT_EQ(load(doc), "");
    EXPECT_TRUE(world->layerCollisionIgnored(1, 1));
    EXPECT_FALSE(world->layerCollisionIgnored(0, 1));
    GameObject* high = GameObject::find("High");
    ContactLog* seen = log(high);
    // The lower ball already starts at its rest height of 1.0. The upper one must fall through it,
    // so both end up at the same place.
    frames(100);
    EXPECT_EQ(seen->lines, (Lines{"collision Ground"})); // never the other ball
    EXPECT_NEAR(high->transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(GameObject::find("Low")->transform().position().y, 1.0f, 0.05f);

    high->setLayer(0); // now it touches layer 1 again: the two balls push apart
    // The centres are now sqrt(0.2^2 + 0.5^2) = 0.54 apart, less than the two radii together, so
    // the balls overlap and touch right away.
    high->transform().setPosition({0.2f, 1.5f, 0});
    frames(5);
    EXPECT_EQ(seen->lines.back(), "collision Ball");

    // A new scene without the setting: every layer touches every layer again.
    ASSERT_EQ(load(nlohmann::json::parse(R"({"objects": []})")), "");
    EXPECT_FALSE(world->layerCollisionIgnored(1, 1));

    // In the second row [1, 1] is a flat list, so its first entry is the number 1 where a pair is
    // expected. The first row breaks the upper limit of 31 and the last uses a negative layer.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"settings": {"ignoreLayerCollisions": [[1, 32]]}, "objects": []})",
         "scenes/Test.json: at /settings/ignoreLayerCollisions: expected a pair of layers 0..31, got [1,32]"},
        {R"({"settings": {"ignoreLayerCollisions": [1, 1]}, "objects": []})",
         "scenes/Test.json: at /settings/ignoreLayerCollisions: expected a pair of layers 0..31, got 1"},
        {R"({"objects": [ { "name": "X", "layer": -1 } ]})",
         "scenes/Test.json: at /objects/0/layer: layer -1 is outside 0..31"},
    };
    for (auto [layout, message] : bad) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(load(nlohmann::json::parse(layout)), message);
    }
}

// ---------------------------------------------------------------- hooks that change the world

TEST_F(PhysicsTest, DestroyingObjectsInsideOnCollisionEnterIsSafe) {
    GameObject* ground = box("Ground", {0, 0, 0});
    GameObject* a = ball("A", {-2, 3, 0});
    GameObject* b = ball("B", {2, 3, 0});
    Lines aSeen; // A's log goes with A
    // The hook captures locals by reference, which works because they live until the test ends,
    // longer than the frames that call it.
    log(a)->onHit = [&](const Collision& c) {
        aSeen.push_back(c.collider->tag());
        // Both removals are requested while the contact is still being delivered. The objects
        // disappear at the end of the frame, so the rest of the delivery can still read them.
        Engine::current().destroy(c.gameObject); // the ground
        Engine::current().destroy(a);
    };
    ContactLog* bLog = log(b);
    frames(100);
    EXPECT_EQ(aSeen, (Lines{"Ground"}));
    EXPECT_EQ(GameObject::find("A"), nullptr);
    EXPECT_EQ(GameObject::find("Ground"), nullptr);
    EXPECT_LE(bLog->lines.size(), 1u); // touched in the same step, or fell after the ground went
    EXPECT_LT(b->transform().position().y, -1.0f);
    // Only B's collider is left, so those of the ground and of A were really taken out of the
    // world.
    EXPECT_EQ(world->colliderCount(), 1);
    (void)ground;
}

TEST_F(PhysicsTest, ContactDroppedWhenAnEarlierHookTookItsColliderOut) {
    GameObject* egg = box("Egg", {0, 0, 0}, {20, 1, 20}, "Egg");
    GameObject* a = ball("A", {-2, 3, 0});
    GameObject* b = ball("B", {2, 3, 0}); // lands in the same step as A
    ContactLog* eggLog = log(egg);
    eggLog->onHit = [&](const Collision&) {
        // Takes the collider out in two ways, by disabling it and by deactivating its object,
        // while contacts from the same step are still waiting to be delivered.
        egg->getComponent<BoxCollider>()->setEnabled(false);
        egg->setActive(false);
    };
    ContactLog* aLog = log(a);
    ContactLog* bLog = log(b);
    frames(100);
    // The egg heard of A first and left; A still hears of its own contact, B's is dropped.
    EXPECT_EQ(eggLog->lines, (Lines{"collision Ball"}));
    EXPECT_EQ(aLog->lines, (Lines{"collision Egg"}));
    // B touched the egg in that same step, but by the time its turn came the collider had left, so
    // neither side hears of the contact.
    EXPECT_TRUE(bLog->lines.empty());
    EXPECT_LT(b->transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, WorldRemovedBeforeItsComponentsLetsGoOfThem) {
    GameObject* b = ball("Ball", {0, 3, 0});
    // The ball's collider and body outlive the world here, so the world has to let go of them as
    // it leaves.
    eng.removeSystem(world);
    frames(5); // no world: nothing moves, nothing crashes
    EXPECT_EQ(b->transform().position(), (Vector3{0, 3, 0}));
    // Destroying the components afterwards must work with no world for them to unregister from.
    Engine::current().destroy(b);
    frames(1);
    LogCapture cap;
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    // A query without a world counts as a miss and leaves a log line rather than failing.
    EXPECT_TRUE(cap.contains("Physics::raycast: no PhysicsWorld in the engine; nothing is hit"));
}

} // namespace
