// A bird's behaviour: cracking eggs (once, with a cracked egg and a burst), the end of the game,
// recycling off the field and on the ground, being flung by a flick, raising the multiplier
// when a flung bird strikes another, pause bookkeeping, and the burst of pieces.
#include "tests/game/GameBuilders.h"
#include "tests/support/Fields.h"

#include <algorithm>
#include <cmath>

namespace gdtest {
namespace {

// Tests create eggs and birds, call startGame, put a bird in flight with fly, and then either step
// real frames or call a handler such as onTriggerEnter directly. Results are read from the bird,
// the launcher's pool, the status and the score. Table-driven tests reuse one session for all
// their rows, so a row has to put back whatever the previous one changed before it acts.
class BirdTest : public GameTest {
protected:
    BirdTest() { makeSession(); }
    // Past the first second of game clock, so an egg crack is allowed by the clock rules.
    void warmUp() { runUntil(1.5f); }
    engine::Collider* colliderOf(GameObject* g) { return g->getComponent<engine::Collider>(); }
    // The inner body is a child object with its own collider. The result of find is dereferenced
    // unchecked, so the bird must have a child with exactly this name.
    engine::Collider* innerOf(GameObject* b) {
        return b->transform().find("InnerBody")->gameObject().getComponent<engine::Collider>();
    }
    // Builds the collision by hand so onCollisionEnter can run without a physics contact. The
    // gameObject is the collider's own object, which for the inner body is the child and not the
    // bird, while rigidbody is whatever body the collider is attached to.
    engine::Collision hitBy(engine::Collider* other) {
        engine::Collision c;
        c.collider = other;
        c.gameObject = &other->gameObject();
        c.rigidbody = other->attachedRigidbody();
        return c;
    }
    // Counts by tag, so cracked eggs of any colour add up. The cast keeps comparisons with signed
    // literals free of sign warnings.
    int crackedEggCount() const { return static_cast<int>(GameObject::findGameObjectsWithTag("CrackEgg").size()); }
};

TEST_F(BirdTest, ABirdThatReachesAnEggCracksItAndGoesBackToThePool) {
    GameObject* red = egg("EggRed", {-3, 1, 0});
    // Cracking the last egg ends the game, so a second one is needed for the state to stay RUNNING
    // after the crack.
    egg("EggBlue", {3, 1, 0});
    GameObject* b = bird("Bird", {5, -30, -40}, gd::FAST);
    startGame();
    warmUp();
    fly(b, {-3, 1, 6}, {0, 0, -10});
    // From z 6 to the egg at z 0 at 10 units/s takes about 0.6 s, or 38 frames of 1/64 s, so 64
    // frames are ample. Stopping on the crack frame lets the checks see the bird just after it was
    // recycled.
    for (int i = 0; i < 64 && red->activeSelf(); ++i) ctx.step(1);

    ASSERT_FALSE(red->activeSelf());
    EXPECT_FALSE(colliderOf(red)->enabled());
    EXPECT_EQ(1u, launcher->_targetList.size());
    EXPECT_EQ(gd::RUNNING, status->currentState()) << "one egg is left";
    auto* m = ai(b);
    EXPECT_TRUE(m->isCollided);
    EXPECT_EQ(1, m->counter);
    EXPECT_TRUE(launcher->isLoaded(b));
    EXPECT_TRUE(body(b)->isKinematic());
    EXPECT_FALSE(body(b)->useGravity()) << "a fast bird is parked without gravity";
    expectNear({5, -30, -40}, b->transform().position(), 1e-5f, "back at its parking place");
    GameObject* cracked = ctx.first("CrackedEggRed(Clone)");
    ASSERT_NE(nullptr, cracked);
    expectNear(red->transform().position(), cracked->transform().position(), 1e-5f, "in the egg's place");
    // Position and rotation have different sources: the cracked egg stands where the egg stood but
    // keeps the 45 degree turn of its own template.
    expectNear({0, 45, 0}, cracked->transform().eulerAngles(), 1e-3f, "with the template's rotation");
    GameObject* shown = ctx.first("TestBurst(Clone)");
    ASSERT_NE(nullptr, shown);
    // The bird keeps a reference to the burst it showed, and this must be the same object the
    // scene search finds.
    EXPECT_EQ(shown, m->_mgo.get());
    expectNear(red->transform().position(), shown->transform().position(), 1e-5f, "the burst shows at the egg");
}

TEST_F(BirdTest, ACrackedEggPicksItsTemplateByTheEggsName) {
    const char* names[] = {"EggRed", "EggBlue", "EggWhite", "EggGreen", "EggPink"};
    const char* templates[] = {"CrackedEggRed", "CrackedEggBlue", "CrackedEggWhite", "CrackedEggGreen",
                               "CrackedEggPink"};
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        GameObject* g = egg(names[i], {float(i), 1, 0});
        // Called directly, without a flight or a contact, so the name lookup is tested apart from
        // the rules on when a bird may crack an egg.
        ai(b)->LoadCrackedEgg(g);
        EXPECT_EQ(1, ctx.count(std::string(templates[i]) + "(Clone)"));
        // Cracked eggs from earlier rounds stay in the scene, so the total grows by one a round
        // and reaches 5; a name that spawned two or none would break the count.
        EXPECT_EQ(i + 1, crackedEggCount());
    }
}

// An egg name without a template still counts as hit: the egg is switched off and leaves the
// target list, and just the cracked model is left out.
TEST_F(BirdTest, AnEggWithAnotherNameLeavesTheTargetsButNoCrackedEgg) {
    GameObject* odd = egg("EggGold", {0, 1, 0});
    egg("EggRed", {6, 1, 0});
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    warmUp();
    fly(b, {0, 1, 5}, {0, 0, -10});
    for (int i = 0; i < 64 && odd->activeSelf(); ++i) ctx.step(1);
    EXPECT_FALSE(odd->activeSelf());
    ASSERT_EQ(1u, launcher->_targetList.size());
    EXPECT_EQ("EggRed", launcher->_targetList[0]->name());
    EXPECT_EQ(0, crackedEggCount());
}

// One row sets the bird's state before a contact and gives the expected outcome. The counters show
// the order of the rules: isCollided, or less than 0.5 s since the last crack, refuses the egg and
// leaves the counter alone. Past those checks the counter goes up, and the egg cracks when it goes
// from 0 to 1. A start value of 1 becomes 2 and cracks nothing.
struct EggRuleCase {
    const char* name;
    bool isCollided;
    float sinceLastCrack; // seconds of game clock
    int counter;
    bool cracks;
    int counterAfter;
};

TEST_F(BirdTest, AnEggContactCracksOnlyWhenTheBirdIsFreeToCrack) {
    const EggRuleCase cases[] = {
        {"free", false, 2.0f, 0, true, 1},
        {"just cracked an egg", true, 2.0f, 0, false, 0},
        {"0.3 s after the last crack", false, 0.3f, 0, false, 0},
        {"exactly 0.5 s after", false, 0.5f, 0, true, 1},
        {"a flick already counted in this second", false, 0.7f, 1, false, 2},
    };
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    // At 3 s on the clock even the row that looks back 2 s gets a positive crack time.
    runUntil(3.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = egg("EggPink", {0, 1, 0});
        GameObject* keep = egg("EggWhite", {9, 1, 0}); // keeps the game going
        // Replaces the whole list, because rows that refuse the crack leave their egg standing and
        // it would otherwise remain a target in later rows.
        launcher->_targetList = {g, keep};
        // A crack sends the bird to the pool, so it is put back in flight here; otherwise isLoaded
        // would report the result of an earlier row.
        fly(b, {0, 1, 5}, {0, 0, -1});
        auto* m = ai(b);
        m->isCollided = c.isCollided;
        m->counter = c.counter;
        float now = engine::Time::time();
        // Frame times are multiples of 1/64 s, so subtracting 0.5 is exact in binary and that row
        // lands right on the limit, which counts as allowed.
        m->_collisionTime = now - c.sinceLastCrack;
        m->onTriggerEnter(*colliderOf(g));
        EXPECT_EQ(!c.cracks, g->activeSelf());
        EXPECT_EQ(c.counterAfter, m->counter);
        EXPECT_EQ(c.cracks, launcher->isLoaded(b)) << "a crack sends the bird back to the pool";
        // A refused contact must not move the stored time. If it did, repeated contacts would keep
        // pushing back the moment the bird may crack again.
        EXPECT_EQ(c.cracks ? now : now - c.sinceLastCrack, m->_collisionTime);
    }
}

TEST_F(BirdTest, ABirdTouchingTwoEggsAtOnceCracksOnlyOne) {
    GameObject* left = egg("EggRed", {-0.5f, 1, 0});
    GameObject* right = egg("EggBlue", {0.5f, 1, 0});
    egg("EggPink", {8, 1, 0});
    GameObject* b = bird("Bird", {0, -30, -40}, gd::FAST);
    startGame();
    warmUp();
    fly(b, {0, 1, 4}, {0, 0, -15});
    // The bird covers the 4 units in about 17 frames at 15 units/s. Running the full 64 would also
    // reveal a second egg cracked late.
    ctx.step(64);
    // Either egg may be the one that goes, since the contact order is not fixed here; the sum just
    // demands exactly one. With three eggs at the start, two targets then remain.
    EXPECT_EQ(1, int(!left->activeSelf()) + int(!right->activeSelf()));
    EXPECT_EQ(1, crackedEggCount());
    EXPECT_EQ(2u, launcher->_targetList.size());
}

TEST_F(BirdTest, WithinHalfASecondOfACrackAnotherEggIsNotCracked) {
    GameObject* red = egg("EggRed", {-3, 1, 0});
    GameObject* blue = egg("EggBlue", {3, 1, 0});
    egg("EggPink", {9, 1, 0});
    GameObject* b = bird("Bird", {0, -30, -40}, gd::FAST);
    startGame();
    warmUp();
    fly(b, {-3, 1, 3}, {0, 0, -30});
    for (int i = 0; i < 32 && red->activeSelf(); ++i) ctx.step(1);
    ASSERT_FALSE(red->activeSelf());
    // Taken from the bird and not from the test's own clock, as this is the value the half-second
    // rule measures from.
    float crackedAt = ai(b)->_collisionTime;

    // Thrown again at once: seen beyond z 10 it may crack again, but the clock says no.
    fly(b, {3, 1, 12}, {0, 0, -60});
    for (int i = 0; i < 64 && !launcher->isLoaded(b); ++i) ctx.step(1);
    // From z 12 to z -10 at 60 units/s is 22/60, about 0.37 s, so the whole second pass fits
    // inside the half second. This check guards that premise: a slower throw would make the test
    // prove nothing.
    EXPECT_LT(engine::Time::time() - crackedAt, 0.5f);
    EXPECT_TRUE(blue->activeSelf()) << "passed through the egg";
    EXPECT_TRUE(launcher->isLoaded(b)) << "recycled once it left the field (z < -10)";

    // A second later it cracks eggs again.
    runUntil(crackedAt + 1.1f);
    // 1.1 s lies past the half-second limit and also past the one second after which the counter
    // goes back to 0; with the counter still at 1 the contact would be refused.
    fly(b, {3, 1, 12}, {0, 0, -60});
    for (int i = 0; i < 20 && blue->activeSelf(); ++i) ctx.step(1);
    EXPECT_FALSE(blue->activeSelf());
}

TEST_F(BirdTest, CrackingTheLastEggsInOneFrameEndsTheGameOnce) {
    GameObject* a = egg("EggRed", {-3, 1, 0});
    GameObject* c = egg("EggBlue", {3, 1, 0});
    GameObject* b1 = bird("B1", {0, -30, -40}, gd::FAST);
    GameObject* b2 = bird("B2", {3, -30, -40}, gd::FAST);
    startGame();
    warmUp();
    // Written straight into the field to give the best-score check below a known value without
    // playing for points.
    gdtest::field<std::int32_t>(*score, "_currentScore") = 700;
    // Drops whatever was written during set-up, so the list compared below holds just the writes
    // made from here on.
    prefs->intWrites.clear();
    fly(b1, {-3, 1, 3}, {0, 0, -20});
    // Same distance and speed as the first bird, 3 units at 20 units/s, so both contacts fall in
    // one frame. That is the case in which the end of the game could be handled twice.
    fly(b2, {3, 1, 3}, {0, 0, -20});
    int frame = 0;
    // -1 stands for not yet cracked, which lets the loop record the first frame an egg is gone and
    // not overwrite it later.
    int crackedFrame[2] = {-1, -1};
    for (; frame < 64 && (a->activeSelf() || c->activeSelf()); ++frame) {
        ctx.step(1);
        if (!a->activeSelf() && crackedFrame[0] < 0) crackedFrame[0] = frame;
        if (!c->activeSelf() && crackedFrame[1] < 0) crackedFrame[1] = frame;
    }
    ASSERT_EQ(crackedFrame[0], crackedFrame[1]) << "both eggs go in the same frame";
    EXPECT_EQ(gd::GAMEOVER, status->currentState());
    EXPECT_EQ(1, gd::PlayStats::current().games);
    // Comparing the whole list catches a second write as well as a wrong value.
    EXPECT_EQ(std::vector<std::string>{"DB_BestScore=700"}, prefs->intWrites);
    EXPECT_TRUE(launcher->_targetList.empty());
}

struct FieldCase {
    const char* name;
    Vector3 at;
    gd::_gameStates state;
    bool recycled;
};

// The limits themselves still count as inside: y -74 and z -10 stay in flight, while -74.5 and
// -10.5 are recycled. Paused and finished games leave the bird where it is, however far out.
TEST_F(BirdTest, ABirdThatLeavesTheFieldIsRecycledOnlyWhileRunning) {
    const FieldCase cases[] = {
        {"far below", {0, -80, 20}, gd::RUNNING, true},
        {"at y -74.5", {0, -74.5f, 20}, gd::RUNNING, true},
        {"at y -74", {0, -74, 20}, gd::RUNNING, false},
        {"behind, z -10.5", {0, 2, -10.5f}, gd::RUNNING, true},
        {"at z -10", {0, 2, -10}, gd::RUNNING, false},
        {"below while paused", {0, -80, 20}, gd::PAUSED, false},
        {"below after game over", {0, -80, 20}, gd::GAMEOVER, false},
    };
    GameObject* b = bird("Bird", {7, -30, -40});
    startGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have left the game paused or over. Set-up runs in RUNNING, and the
        // row's own state is applied just before the frame under test.
        gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
        ai(b)->AddInList();
        // Zero velocity matters for the rows that sit right on a limit, as any drift during the
        // frame could carry the bird across.
        fly(b, c.at, {});
        ai(b)->_isFlicked = true;
        gdtest::field<gd::_gameStates>(*status, "_currentState") = c.state;
        ctx.step(1);
        EXPECT_EQ(c.recycled, launcher->isLoaded(b));
        if (c.recycled) {
            EXPECT_EQ((Vector3{7, -30, -40}), b->transform().position());
            EXPECT_TRUE(body(b)->isKinematic());
            EXPECT_FALSE(ai(b)->_isFlicked);
            // The bird has been handed back several times by now, so this also shows that
            // returning it does not add duplicate entries. The pool holds references, hence the
            // comparison through get().
            EXPECT_EQ(1, std::count_if(launcher->loadedBirds().begin(), launcher->loadedBirds().end(),
                                       [b](auto& r) { return r.get() == b; }))
                << "listed once";
        }
    }
}

TEST_F(BirdTest, ABirdLandingOnTheGroundIsRecycledWithABurstWhereItLanded) {
    box("Ground", "Ground", {0, -5, 10}, {100, 1, 100});
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    fly(b, {0, 5, 10}, {0, 0, 0}, true);
    ai(b)->_isFlicked = true;
    for (int i = 0; i < 64 * 3 && !launcher->isLoaded(b); ++i) ctx.step(1);
    ASSERT_TRUE(launcher->isLoaded(b));
    EXPECT_FALSE(ai(b)->_isFlicked);
    EXPECT_TRUE(body(b)->isKinematic());
    EXPECT_EQ((Vector3{0, -30, -40}), b->transform().position());
    GameObject* shown = ctx.first("TestBurst(Clone)");
    ASSERT_NE(nullptr, shown);
    // The box is centred at y -5 and 1 high, so its top is at -4.5 and the burst is expected near
    // y -3.55, with slack for where the contact is noticed. A burst shown after recycling would be
    // at y -30.
    EXPECT_NEAR(-4.5f + 0.95f, shown->transform().position().y, 0.35f) << "on the ground, not at the parking place";
    EXPECT_NEAR(10.0f, shown->transform().position().z, 1e-3f);
}

TEST_F(BirdTest, AParkedBirdTouchingTheGroundDoesNothing) {
    GameObject* ground = box("Ground", "Ground", {0, -5, 10}, {100, 1, 100});
    GameObject* thrownOnce = bird("ThrownOnce", {0, -30, -40});
    GameObject* neverThrown = bird("NeverThrown", {3, -30, -40});
    startGame();
    // This bird goes out and comes back, so it carries the state of a past throw, while the other
    // has never left the pool. Being parked must be enough to ignore the ground in both cases.
    fly(thrownOnce, {0, 5, 10}, {});
    ai(thrownOnce)->AddInList();
    for (GameObject* b : {thrownOnce, neverThrown}) {
        SCOPED_TRACE(b->name());
        ASSERT_TRUE(launcher->isLoaded(b));
        // Moved onto the ground by hand. A wrong recycle would send the bird back to its parking
        // place, so an unchanged position proves that nothing ran.
        b->transform().setPosition({0, -4, 10});
        ai(b)->onCollisionEnter(hitBy(colliderOf(ground)));
        EXPECT_EQ((Vector3{0, -4, 10}), b->transform().position());
        EXPECT_EQ(0, ctx.count("TestBurst(Clone)"));
        EXPECT_EQ(2u, launcher->loadedBirds().size());
    }
}

// The speeds start at 8 for the striking bird and 6 for a flying target. A flung bird drops to 4;
// the other drops to 3 when its outer body is hit but keeps 6 when it is the inner body. Without a
// fling, both speeds and the multiplier stay as they were.
struct StrikeCase {
    const char* name;
    bool flicked;
    bool innerBody;
    bool otherParked;
    float ownSpeed, otherSpeed; // after the strike
    int multiplier;
};

TEST_F(BirdTest, AFlungBirdStrikingAnotherRaisesTheMultiplierAndHalvesSpeeds) {
    const StrikeCase cases[] = {
        {"outer body of a flying bird", true, false, false, 4, 3, 2},
        {"inner body", true, true, false, 4, 6, 2},
        {"outer body of a parked bird", true, false, true, 4, 0, 2},
        {"not flung", false, false, false, 8, 6, 1},
    };
    GameObject* a = bird("A", {0, -30, -40});
    GameObject* other = bird("B", {3, -30, -40});
    startGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gdtest::field<std::int32_t>(*score, "_scoreMultiplier") = 1;
        fly(a, {0, 0, 10}, {0, 8, 0});
        if (c.otherParked) {
            ai(other)->AddInList();
        } else {
            fly(other, {2, 0, 10}, {6, 0, 0});
        }
        ai(a)->_isFlicked = c.flicked;
        engine::LogCapture log;
        ai(a)->onCollisionEnter(hitBy(c.innerBody ? innerOf(other) : colliderOf(other)));
        EXPECT_NEAR(c.ownSpeed, body(a)->velocity().magnitude(), 1e-5f);
        EXPECT_NEAR(1.0f, body(a)->velocity().normalized().y, 1e-5f) << "direction kept";
        EXPECT_NEAR(c.otherSpeed, body(other)->velocity().magnitude(), 1e-5f);
        EXPECT_EQ(c.multiplier, score->scoreMultiplier());
        EXPECT_EQ(c.flicked, log.contains("2X Score Multiplier"));
        // The strike uses up the flag, which is why one fling can raise the multiplier just once.
        EXPECT_FALSE(ai(a)->_isFlicked);
        if (c.flicked) {
            GameObject* p = ctx.first("MultiplierX2(Clone)");
            ASSERT_NE(nullptr, p);
            Vector3 s = camera->worldToScreenPoint(a->transform().position());
            // The popup is placed in fractions of the screen, so pixel coordinates are divided by
            // the screen size and depth is dropped.
            expectNear({s.x / kScreenW, s.y / kScreenH, 0}, p->transform().position(), 1e-5f);
            engine::destroy(p);
            // A frame lets the destruction take effect; otherwise the next row's search by name
            // could find this popup in place of its own.
            ctx.step(1);
        }
    }
}

TEST_F(BirdTest, AFlungBirdStrikingTwoBirdsRaisesTheMultiplierOnce) {
    GameObject* a = bird("A", {0, -30, -40});
    GameObject* b = bird("B", {3, -30, -40});
    GameObject* c = bird("C", {6, -30, -40});
    startGame();
    fly(a, {0, 0, 15}, {4, 0, 0});
    fly(b, {3, 0, 15}, {});
    fly(c, {3, 0, 18}, {});
    // Flung across the others by a flick toward a point to its right.
    ai(a)->AddForceOnFlick({10, 0, 15});
    ASSERT_TRUE(ai(a)->_isFlicked);
    // The flick also sets the bird spinning. Clearing that keeps it from tumbling on its way to B.
    body(a)->setAngularVelocity({});
    engine::LogCapture log;
    ctx.step(32);
    EXPECT_EQ(2, score->scoreMultiplier());
    EXPECT_TRUE(log.contains("2X Score Multiplier"));
    // C stands at z 18, off the path along z 15, so its strike is made by hand. The flag was
    // cleared when B was hit, and the multiplier therefore stays at 2.
    ai(a)->onCollisionEnter(hitBy(colliderOf(c)));
    EXPECT_EQ(2, score->scoreMultiplier()) << "the second strike raises nothing";
    EXPECT_EQ(1, ctx.count("MultiplierX2(Clone)"));
}

struct FlingCase {
    const char* name;
    bool inFlight;
    bool isCollided;
    gd::_aiType type;
    bool flung;
};

TEST_F(BirdTest, AFlickFlingsOnlyABirdInFlightThatHasNotJustCrackedAnEgg) {
    const FlingCase cases[] = {
        {"normal bird in flight", true, false, gd::NORMAL, true},
        {"fast bird in flight gets gravity", true, false, gd::FAST, true},
        {"parked bird", false, false, gd::NORMAL, false},
        {"just cracked an egg", true, true, gd::NORMAL, false},
    };
    std::vector<GameObject*> birds;
    for (const auto& c : cases) birds.push_back(bird(c.name, {0, -30, -40}, c.type));
    startGame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        GameObject* b = birds[i];
        if (c.inFlight) fly(b, {0, 0, 5}, {0, 0, -6});
        auto* m = ai(b);
        m->isCollided = c.isCollided;
        // Stopped first, so that a playing animation afterwards can be put down to the flick.
        m->_myAnimation->stop();
        Vector3 before = body(b)->velocity();
        Vector3 at = b->transform().position();
        // The offset (3, 4, 0) has length 5 and so direction (0.6, 0.8, 0). The bird flies at 6,
        // and the flick doubles that to 12 along the new direction, whatever way it was heading.
        bool returned = m->AddForceOnFlick(at + Vector3{3, 4, 0});
        EXPECT_EQ(c.flung, returned) << "says whether the bird was flung";
        EXPECT_TRUE(m->_myAnimation->isPlaying()) << "flaps in every case";
        EXPECT_EQ(c.flung, m->_isFlicked);
        if (c.flung) {
            expectNear(Vector3{0.6f, 0.8f, 0} * 12.0f, body(b)->velocity(), 1e-4f, "toward the finger, twice as fast");
            expectNear(b->transform().right() * 10.0f, body(b)->angularVelocity(), 1e-5f);
            EXPECT_TRUE(body(b)->useGravity());
            EXPECT_FALSE(body(b)->isKinematic());
        } else {
            // Zero tolerance: a refused flick must leave the velocity exactly as it was, and the
            // line below checks that it does not change whether physics moves the bird.
            expectNear(before, body(b)->velocity(), 0);
            EXPECT_EQ(!c.inFlight, body(b)->isKinematic());
        }
    }
}

TEST_F(BirdTest, InPlayABirdFliesNoseFirstUnlessItSpins) {
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    fly(b, {0, 0, 20}, {3, 4, 0});
    ctx.step(1);
    expectNear({0.6f, 0.8f, 0}, b->transform().up(), 1e-4f, "up along the velocity");
    EXPECT_TRUE(ai(b)->_myAnimation->isPlaying());

    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::PAUSED;
    // The new velocity points along -z, so a bird that still turned while paused would show a
    // clearly different up vector.
    body(b)->setVelocity({0, 0, -5});
    ctx.step(1);
    expectNear({0.6f, 0.8f, 0}, b->transform().up(), 1e-4f, "not turned while paused");

    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::RUNNING;
    body(b)->setAngularVelocity({0, 0, 6});
    Vector3 upBefore = b->transform().up();
    ctx.step(2);
    EXPECT_GT((b->transform().up() - upBefore).magnitude(), 1e-3f) << "left to spin";
    // Turning about z keeps up in the xy plane, about 1.41 away from (0, 0, -1). A bird still
    // aligned with its velocity would be at distance 0.
    EXPECT_GT((b->transform().up() - Vector3{0, 0, -1}).magnitude(), 0.5f);
}

// The flag clears strictly between z 10 and z 255: both limits keep it, while 10.5 and 254 clear
// it. The counter depends on time alone and goes back to 0 once a full second has passed since
// _collisionTime.
TEST_F(BirdTest, IsCollidedClearsBeyondZTenAndTheCounterAfterASecond) {
    const struct {
        float z;
        bool cleared;
    } cases[] = {{5, false}, {10, false}, {10.5f, true}, {254, true}, {255, false}, {300, false}};
    GameObject* b = bird("Bird", {0, -30, -40});
    startGame();
    gdtest::field<gd::_gameStates>(*status, "_currentState") = gd::PAUSED; // in any state
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        b->transform().setPosition({0, 0, c.z});
        ai(b)->isCollided = true;
        ctx.step(1);
        EXPECT_EQ(!c.cleared, ai(b)->isCollided);
    }
    auto* m = ai(b);
    m->counter = 1;
    m->_collisionTime = engine::Time::time();
    // Stops one frame short of the full second, so the single step after it lands on the limit and
    // shows the reset happens there, not a frame early or late.
    runUntil(m->_collisionTime + 1.0f - kDt);
    EXPECT_EQ(1, m->counter);
    ctx.step(1);
    EXPECT_EQ(0, m->counter);
}

TEST_F(BirdTest, RestartResetsABirdInFlight) {
    GameObject* b = bird("Bird", {0, -30, -40}, gd::FAST);
    startGame();
    // This and the next lines move the bird's state away from its reset values, so the checks
    // after OnGameRestart cannot pass by leaving things alone.
    fly(b, {0, 0, 20}, {0, 0, -5}, true);
    auto* m = ai(b);
    m->_isFlicked = true;
    m->_mOnPauseVelocity = {1, 2, 3};
    colliderOf(b)->setTrigger(true);
    b->transform().setEulerAngles({10, 20, 30});
    m->OnGameRestart();
    EXPECT_EQ(Vector3::zero(), m->_mOnPauseVelocity);
    EXPECT_EQ(engine::Quaternion::identity(), b->transform().rotation());
    EXPECT_FALSE(m->_isFlicked);
    EXPECT_FALSE(colliderOf(b)->isTrigger());
    EXPECT_FALSE(body(b)->useGravity());
    EXPECT_TRUE(body(b)->isKinematic());
    EXPECT_FALSE(m->_myAnimation->isPlaying());
}

TEST_F(BirdTest, TheBurstThrowsItsPiecesOutwardAndGoesAfterItsTime) {
    ctx.step(1);
    GameObject* fx = engine::instantiate(burstTemplate(), {10, 2, 30}, engine::Quaternion::identity());
    engine::Ref<GameObject> ref(fx);
    auto* effect = fx->getComponent<gd::AIHitEffect>();
    ASSERT_EQ(2u, effect->bodies.size());
    // Read before another frame is stepped: the pieces get their velocities as the burst is
    // created, not on its first update.
    expectNear({3, 0, 0}, effect->bodies[0]->velocity(), 1e-5f, "P1 to the right");
    expectNear({0, 0, -3}, effect->bodies[1]->velocity(), 1e-5f, "P2 backward");
    expectNear({0, 8, 0}, effect->bodies[0]->angularVelocity(), 1e-5f);
    ctx.step(1);
    // The start time is set on the burst's first frame, not at creation, so it has to be read
    // after a step.
    float started = effect->_mStartTime;
    EXPECT_EQ(engine::Time::time(), started);
    runUntil(started + 0.5f - kDt);
    // The reference turns false once the object is destroyed. The burst must still exist one frame
    // before 0.5 s and be gone on the next.
    EXPECT_TRUE(ref);
    ctx.step(1);
    EXPECT_FALSE(ref);
}

} // namespace
} // namespace gdtest
