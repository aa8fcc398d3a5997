// The physics world on Bullet: bodies and colliders mirrored into a btDiscreteDynamicsWorld,
// the pair filter, transform sync both ways, contact reporting and ray casts. Bullet's types
// stay inside this file.
//
// Mirroring: a Rigidbody is one btRigidBody whose shape holds its solid colliders (the shape
// itself for a single centred one, else a compound); a body with no solid collider gets a
// small placeholder shape that touches nothing. Every static collider and every trigger on a
// body has a Bullet object of its own (a trigger cannot share the body's object, which pushes).
// Settings are read from the components at each sync, so values written straight into the
// registered fields (layouts, clones, tools) take effect just like setter calls. A collider's
// surface (friction, bounciness) is its Bullet object's, or, for a body whose colliders differ,
// set on each new contact point from the collider it is on. Layers are also Bullet's collision
// filter groups, so the broadphase drops pairs of layers that never touch before asking us.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsTypes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Stands for "no version seen yet". With all 64 bits set it differs from any count a transform
// reaches in practice, so the next comparison treats the transform as moved.
constexpr std::uint64_t kNever = ~std::uint64_t{0};

btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

std::string show(Vector3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

bool finiteQ(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Tells whether a shape can be given to the body directly instead of through a compound. The
// origin may be off by at most 1e-6 units (1e-12 squared). The absolute value of w is used because
// q and -q are the same rotation, so w = -1 is as good as w = 1.
bool nearlyIdentity(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return o.length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
}

// For unit quaternions a dot product of 1 or -1 means the same rotation, hence the absolute value.
// The small tolerances absorb the rounding that comes from recomputing a pose through an inverse.
bool sameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// [[a, b], ...] with each layer 0..31.
bool parseLayerPairs(const nlohmann::json& j, std::vector<std::pair<int, int>>& out, std::string& why) {
    if (!j.is_array()) {
        why = "expected ignoreLayerCollisions as [[a, b], ...], got " + j.dump();
        return false;
    }
    for (const auto& p : j) {
        bool ok = p.is_array() && p.size() == 2;
        // ok is tested before each element is read, so p[0] and p[1] are touched only when p is an
        // array of two. With 32 layers [3, 31] passes and [3, 32] is refused.
        for (std::size_t i = 0; ok && i < 2; ++i)
            ok = p[i].is_number_integer() && p[i].get<long long>() >= 0 &&
                 p[i].get<long long>() < GameObject::kLayerCount;
        if (!ok) {
            why = "expected a pair of layers 0.." + std::to_string(GameObject::kLayerCount - 1) + ", got " + p.dump();
            return false;
        }
        // Pairs read before a bad one stay in out, so a caller may use out only when the result is
        // true.
        out.emplace_back(p[0].get<int>(), p[1].get<int>());
    }
    return true;
}

bool parseGravity(const nlohmann::json& j, Vector3& out, std::string& why) {
    if (!j.is_array() || j.size() != 3) {
        why = "expected gravity as [x, y, z], got " + j.dump();
        return false;
    }
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const auto& e = j[static_cast<std::size_t>(i)];
        // The check is made on the double, before narrowing. The limit of 1e30 keeps the value
        // well inside the range of a float, so the cast below cannot turn a large finite number
        // into infinity.
        if (!e.is_number() || !std::isfinite(e.get<double>()) || std::fabs(e.get<double>()) > 1e30) {
            why = "gravity component " + std::to_string(i) + " is not a finite number: " + e.dump();
            return false;
        }
        v[i] = static_cast<float>(e.get<double>());
    }
    // Written only once all three components have passed, so a refused setting leaves out as it
    // was.
    out = {v[0], v[1], v[2]};
    return true;
}

} // namespace

namespace detail {

enum class SimKind : std::uint8_t { Dynamic, Kinematic, Static };

struct BodyEntry;

// What the pair filter, the contact scan and ray casts know of a Bullet object; every object
// we add carries one as its user pointer.
struct ObjectInfo {
    BodyEntry* body = nullptr;         // the body it is or follows
    ColliderEntry* collider = nullptr; // set for a collider's own object
    SimKind kind = SimKind::Static;
    bool trigger = false;
    // Copied from the body's detectCollisions_; a static collider has no body to switch it off and
    // stays true.
    bool detect = true;
    bool placeholder = false;  // a body with no solid collider: touches nothing, never hit
    std::uint64_t ownerId = 0; // body id; 0 for static colliders
    std::uint8_t layer = 0;    // of the body's object, or the static collider's
};

// Bit b of entry a: layers a and b do not touch. Kept symmetric.
using LayerMatrix = std::array<std::uint32_t, GameObject::kLayerCount>;

// Shape parameters as built (box: a = size; sphere: b = radius; capsule: b, c = radius,
// height, axis).
struct ShapeDesc {
    ColliderShape kind = ColliderShape::Box;
    Vector3 a;
    float b = 0, c = 0;
    int axis = 1;
    Vector3 scale{1, 1, 1};
    // Compares the scale along with the sizes, so scaling the object rebuilds the shape just as a
    // new size does. The centre is not part of it: moving the centre changes a pose, not a shape.
    bool operator==(const ShapeDesc&) const = default;
};

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* transform = nullptr; // the collider's, for its whole life
    std::uint64_t id = 0;
    std::size_t index = 0; // in Impl::colliders
    BodyEntry* owner = nullptr;
    bool trigger = false; // as simulated
    int layer = 0;        // static colliders: the object's layer as simulated
    Vector3 center;       // as placed
    ShapeDesc desc;       // as built (desc.scale: lossy scale the pose was last read with)
    std::unique_ptr<btCollisionShape> shape;
    // Pose of the shape: relative to the owner body, or in the world when static.
    btTransform pose = btTransform::getIdentity();
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers on bodies
    bool objectInWorld = false;
    ObjectInfo info;
    std::uint64_t syncedVersion = kNever;
    // The surface as simulated (checked) and the component values it came from.
    float friction = Collider::kDefaultFriction, bounciness = Collider::kDefaultBounciness;
    float rawFriction = Collider::kDefaultFriction, rawBounciness = Collider::kDefaultBounciness;
    bool shapeDirty = true;  // shape must be rebuilt from desc
    bool objectDirty = true; // static collider's object must be (re)made and re-added
    bool poseDirty = true;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr; // the body's, for its whole life
    std::uint64_t id = 0;
    std::size_t index = 0; // in Impl::bodies
    btSphereShape placeholder{0.05f};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> solids;   // child order of the compound, or [0] = the shape
    std::vector<ColliderEntry*> triggers; // each with its own object following the body
    bool usesCompound = false;
    bool inWorld = false;
    bool rebuild = true;
    bool materialDirty = false; // a solid collider's surface changed
    ObjectInfo info;
    // Settings as simulated; raw* are the component values they came from.
    bool kinematic = false, detect = true, gravityOn = true;
    int layer = 0;
    float rawMass = 1, mass = 1, drag = 0, angularDrag = 0;
    float rawDrag = 0, rawAngularDrag = 0; // per second; drag and angularDrag are per step
    // The velocities last exchanged with Bullet, in either direction. A component value that
    // differs from these was set by game code since. During a step they still hold the velocities
    // from before it, which contact reports use.
    Vector3 pushedVelocity, pushedAngular;
    std::uint64_t syncedVersion = kNever;
    // The version the body's transform had right after the last step was written into it.
    // checkCollider uses it to tell a collider carried along by its body from one that game code
    // moved.
    std::uint64_t writeBackVersion = kNever;
};

// Decides whether two objects may meet at all. Colliders of one body share an ownerId and are
// refused; static ones have 0 and skip that test. After that one dynamic side is enough. Without
// one, a trigger must be involved and at least one side must not be static: a kinematic trigger
// meets a static box, while two kinematic solids, or a static trigger and a static box, do not.
bool pairAllowed(const ObjectInfo& a, const ObjectInfo& b, const LayerMatrix& ignored) {
    if (a.placeholder || b.placeholder || !a.detect || !b.detect) return false;
    if (ignored[a.layer] & (1u << b.layer)) return false;
    if (a.ownerId != 0 && a.ownerId == b.ownerId) return false;
    if (a.kind == SimKind::Dynamic || b.kind == SimKind::Dynamic) return true;
    return (a.trigger || b.trigger) && (a.kind != SimKind::Static || b.kind != SimKind::Static);
}

// The cast relies on each object in the world having an ObjectInfo as its user pointer, which
// addBody, rebuildStatic and rebuildBody set before adding it.
const ObjectInfo* infoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// Bullet's collision filter of an object on `layer`: its group is the layer's bit, its mask the
// layers it touches. The broadphase compares them without reaching the objects, so pairs of
// layers that never touch (a crowd of birds) cost next to nothing.
int filterGroup(int layer) { return static_cast<int>(1u << layer); }
int filterMask(int layer, const LayerMatrix& ignored) {
    return static_cast<int>(~ignored[static_cast<std::size_t>(layer)]);
}

struct PairFilter final : btOverlapFilterCallback {
    LayerMatrix ignored{};
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const ObjectInfo* a = infoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectInfo* b = infoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && pairAllowed(*a, *b, ignored);
    }
};

// The collider a contact point or ray hit on this object stands for.
ColliderEntry* resolve(const ObjectInfo* info, int childIndex) {
    if (!info) return nullptr;
    // A static collider or a trigger has an object of its own and is named directly. What remains
    // is a body's object, where the child index picks the solid collider; this works because
    // rebuildBody adds the compound's children in the order of solids.
    if (info->collider) return info->collider;
    BodyEntry* b = info->body;
    if (!b || b->solids.empty()) return nullptr;
    // With a single shape there are no children, so the index Bullet reports has no meaning here
    // and is ignored.
    if (!b->usesCompound) return b->solids[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<std::size_t>(childIndex)];
}

// The surface a contact point is on: its collider's, else the Bullet object's own.
void surfaceOf(const btCollisionObjectWrapper* w, int index, float& friction, float& bounciness) {
    const btCollisionObject* o = w->getCollisionObject();
    if (const ColliderEntry* e = resolve(infoOf(o), index)) {
        friction = e->friction;
        bounciness = e->bounciness;
        return;
    }
    friction = o->getFriction();
    bounciness = o->getRestitution();
}

// Bullet's hook for new contact points of bodies whose colliders differ in surface: each point
// combines the surfaces of the two colliders it is on, as Bullet combines two objects' (the
// products, friction within Bullet's limit of 10).
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    float f0 = 0, r0 = 0, f1 = 0, r1 = 0;
    surfaceOf(w0, index0, f0, r0);
    surfaceOf(w1, index1, f1, r1);
    cp.m_combinedFriction = std::clamp(f0 * f1, -10.0f, 10.0f);
    cp.m_combinedRestitution = r0 * r1;
    return true;
}

// Being part of the key, trigger makes a pair that changes from solid to trigger while touching
// count as a new contact, reported again through the other hook.
struct PairKey {
    std::uint64_t a = 0, b = 0; // collider ids, a < b
    bool trigger = false;
    // The order used for sorting by a, then b, then trigger; collectContacts sorts by it and
    // searches the earlier list by it.
    auto operator<=>(const PairKey&) const = default;
};

struct RawPoint {
    Vector3 onA, onB, normalOnB; // normalOnB points from B toward A
    float distance = 0;
};

constexpr std::uint32_t kNone = ~std::uint32_t{0};

// A pair touching after a step; its contact points are a list of runs through TouchSet::runs.
struct Touch {
    PairKey key;
    ColliderEntry* a = nullptr; // id == key.a
    ColliderEntry* b = nullptr;
    std::uint32_t firstRun = kNone, lastRun = kNone;
};

// The pairs touching after one step, found by key in constant time. Its storage is kept from
// step to step, so a step allocates nothing once the set has grown to the scene's size.
struct TouchSet {
    // Points first..first+count-1 of a manifold, read only for a pair that has just begun;
    // `swapped` when the manifold's first body is the pair's second side.
    struct Run {
        const btPersistentManifold* manifold = nullptr;
        int first = 0, count = 0;
        bool swapped = false;
        std::uint32_t next = kNone;
    };
    std::vector<Touch> touches;
    std::vector<Run> runs;
    std::vector<std::uint32_t> slots; // open addressing: index into touches, or kNone

    static std::size_t hash(const PairKey& k) {
        std::uint64_t h = k.a * 0x9e3779b97f4a7c15ull ^ (k.b + 0x7f4a7c159e3779b9ull + (k.a << 6) + (k.a >> 2));
        h ^= h >> 29;
        return static_cast<std::size_t>(h * 0xbf58476d1ce4e5b9ull >> 17);
    }
    void clear() {
        touches.clear();
        runs.clear();
        std::fill(slots.begin(), slots.end(), kNone);
    }
    // Index of the touch with this key, or kNone.
    std::uint32_t find(const PairKey& k) const {
        if (slots.empty()) return kNone;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
            const std::uint32_t t = slots[i];
            if (t == kNone || touches[t].key == k) return t;
        }
    }
    // The touch with this key, added when it is new.
    Touch& get(const PairKey& k, ColliderEntry* a, ColliderEntry* b) {
        if ((touches.size() + 1) * 2 > slots.size()) grow();
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash(k) & mask;
        for (; slots[i] != kNone; i = (i + 1) & mask)
            if (touches[slots[i]].key == k) return touches[slots[i]];
        slots[i] = static_cast<std::uint32_t>(touches.size());
        touches.push_back(Touch{k, a, b});
        return touches.back();
    }
    void addRun(Touch& t, const Run& r) {
        if (t.lastRun != kNone) {
            Run& last = runs[t.lastRun];
            if (last.manifold == r.manifold && last.swapped == r.swapped && last.first + last.count == r.first) {
                last.count += r.count; // the next point of the same manifold
                return;
            }
        }
        const auto at = static_cast<std::uint32_t>(runs.size());
        runs.push_back(r);
        if (t.lastRun == kNone)
            t.firstRun = at;
        else
            runs[t.lastRun].next = at;
        t.lastRun = at;
    }
    void grow() {
        slots.assign(std::max<std::size_t>(64, slots.size() * 2), kNone);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t t = 0; t < touches.size(); ++t) {
            std::size_t i = hash(touches[t].key) & mask;
            while (slots[i] != kNone) i = (i + 1) & mask;
            slots[i] = t;
        }
    }
};

// A pair that began touching in the last step; its points are a range of the world's
// enteredPoints.
struct PendingContact {
    PairKey key;
    Ref<Collider> a, b;
    Vector3 velocityA, velocityB; // before the step
    std::uint32_t firstPoint = 0, pointCount = 0;
};

// One side of a contact, fixed before any hook of the contact runs.
struct ContactSide {
    Collider* self = nullptr;
    Collider* other = nullptr;
    Ref<GameObject> receiver; // the body's object, or the collider's own when static
    Ref<Rigidbody> otherBody;
    Vector3 velocitySelf, velocityOther;
    bool flip = false; // points are stored from a's side
};

struct RayHitRecord {
    const btCollisionObject* object = nullptr;
    int child = -1;
    float fraction = 1;
    btVector3 normal{0, 0, 0};
};

// Ray callbacks that see every object we added except placeholders.
bool rayWants(btBroadphaseProxy* proxy) {
    const ObjectInfo* i = infoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return i && !i->placeholder;
}

RayHitRecord recordOf(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    RayHitRecord h;
    h.object = r.m_collisionObject;
    // For a ray through a compound, Bullet puts the child's index in m_triangleIndex; -1 means no
    // child was named, and resolve then finds a collider only for an object that is not a
    // compound.
    h.child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    h.fraction = r.m_hitFraction;
    // Some shape tests give the normal in the object's own space. It is turned by the object's
    // rotation, so that the record holds a world normal in both cases.
    h.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return h;
}

// Each accepted hit shortens the ray to its own fraction, so Bullet goes on to report only nearer
// ones. The record written last is therefore the closest, and overwriting best without a
// comparison is enough.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    RayHitRecord best;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return rayWants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        best = recordOf(r, normalInWorldSpace);
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// Leaves m_closestHitFraction at its starting value of 1, so the ray is not shortened and farther
// objects are still reported. The hits arrive in no order of distance; raycastAll sorts them.
struct AllRay final : btCollisionWorld::RayResultCallback {
    std::vector<RayHitRecord> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return rayWants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        hits.push_back(recordOf(r, normalInWorldSpace));
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction; // keep looking
    }
};

} // namespace detail

using namespace detail;

struct PhysicsWorld::Impl {
    // Bullet's default pools hold 4096 contact manifolds and algorithms (about 4 MB, all of it
    // touched at start); a scene of a few dozen bodies needs far fewer, and Bullet allocates
    // beyond a full pool as needed.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    explicit Impl(PhysicsWorld& w) : self(w) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false); // static objects are updated when they move
        world.setGravity(toBt(gravity));
        gContactAddedCallback = &combineMaterials; // only for objects that ask (applyBodyMaterial)
    }
    ~Impl() { releaseAll(); }

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    // The pairs touching after the last step and after the one before; they swap every step.
    TouchSet touchSets[2];
    int touchingNow = 0; // which of touchSets holds the last step's
    // The contacts that began in the last step, their points, and the scratch of their delivery:
    // kept from step to step so that a step allocates nothing.
    std::vector<PendingContact> entered;
    std::vector<RawPoint> enteredPoints;
    std::vector<Ref<Component>> deliveryTargets;
    Collision deliveryCollision;
    Vector3 gravity = kDefaultGravity;
    std::uint64_t nextId = 1;
    bool attachDirty = false; // some collider may belong to another body now
    bool aabbsStale = false;  // bodies moved in a step; queries refresh bounds first

    // ------------------------------------------------------------ registration

    void addBody(Rigidbody& rb) {
        if (rb.entry_) return;
        auto b = std::make_unique<BodyEntry>();
        b->rb = &rb;
        b->transform = &rb.transform();
        b->id = nextId++;
        b->index = bodies.size();
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &b->placeholder, btVector3(0, 0, 0));
        b->body = std::make_unique<btRigidBody>(ci);
        b->body->setUserPointer(&b->info);
        b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->info.body = b.get();
        b->info.ownerId = b->id;
        b->rawMass = std::nan(""); // forces the first settings read
        readSettings(*b, /*fresh=*/true);
        rb.entry_ = b.get();
        rb.world_ = &self;
        bodies.push_back(std::move(b));
        attachDirty = true;
    }

    void removeBody(Rigidbody& rb) {
        BodyEntry* b = rb.entry_;
        if (!b) return;
        // Must come first: it empties the compound, which refers to shapes the colliders go on
        // using after this body is gone.
        takeOutOfWorld(*b);
        for (auto& c : colliders)
            if (c->owner == b) {
                c->owner = nullptr;
                c->objectDirty = true;
                c->poseDirty = true;
                // The stored pose was relative to the body and now has to be read in world space,
                // so the transform counts as unseen. The colliders are not static for good:
                // reattach may find them another body on an ancestor.
                c->syncedVersion = kNever;
            }
        attachDirty = true;
        rb.entry_ = nullptr;
        rb.world_ = nullptr;
        std::size_t i = b->index;
        // Fills the gap with the last entry, so removal costs the same wherever the body sits.
        // Removing index 0 of three moves entry 2 to index 0 and corrects its index; for the last
        // entry the swap changes nothing. pop_back then destroys the entry, so b must not be used
        // afterwards.
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
        bodies.pop_back();
    }

    void addCollider(Collider& c) {
        if (c.entry_) return;
        auto e = std::make_unique<ColliderEntry>();
        e->collider = &c;
        e->transform = &c.transform();
        e->id = nextId++;
        e->index = colliders.size();
        e->info.collider = e.get();
        e->trigger = c.isTrigger_;
        e->center = c.center_;
        e->owner = findOwner(c);
        if (e->owner) e->owner->rebuild = true;
        c.entry_ = e.get();
        c.world_ = &self;
        colliders.push_back(std::move(e));
    }

    void removeCollider(Collider& c) {
        ColliderEntry* e = c.entry_;
        if (!e) return;
        if (BodyEntry* b = e->owner) {
            // The body's shape may hold this collider's shape: take it apart now.
            takeOutOfWorld(*b);
            // Both lists are cleared of the entry, as e->trigger may have changed since the body
            // was last built.
            std::erase(b->solids, e);
            std::erase(b->triggers, e);
            b->rebuild = true;
        }
        removeObject(*e);
        c.entry_ = nullptr;
        c.world_ = nullptr;
        // Swap with the last entry and shrink, as for bodies. Because this disturbs the order of
        // colliders, rebuildBody sorts by id instead of relying on it.
        std::size_t i = e->index;
        std::swap(colliders[i], colliders.back());
        colliders[i]->index = i;
        colliders.pop_back();
    }

    // Lets go of every component (the world is going away).
    void releaseAll() {
        for (auto& b : bodies) {
            takeOutOfWorld(*b);
            b->rb->entry_ = nullptr;
            b->rb->world_ = nullptr;
        }
        for (auto& c : colliders) {
            removeObject(*c);
            c->collider->entry_ = nullptr;
            c->collider->world_ = nullptr;
        }
        bodies.clear();
        colliders.clear();
        for (TouchSet& t : touchSets) t.clear();
        entered.clear();
    }

    // Like Collider::attachedRigidbody, but asks whether a body is registered with this world
    // instead of whether it is enabled. The owner is thus a body that has an entry to attach to.
    BodyEntry* findOwner(const Collider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (auto& comp : t->gameObject().components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_ && rb->world_ == &self)
                    return rb->entry_;
        return nullptr;
    }

    // Removes a body and its triggers' objects from Bullet and empties its compound, so that
    // no Bullet structure holds a collider's shape any more.
    void takeOutOfWorld(BodyEntry& b) {
        // inWorld guards against removing a body twice, since several callers may take the same
        // one apart before it is rebuilt.
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        // The triggers leave with the body because the filter has judged them by its settings;
        // their objects are kept for rebuildBody to add again.
        for (ColliderEntry* t : b.triggers) removeObject(*t, /*keep=*/true);
        // Children are removed from the end, so no remaining child changes its index.
        if (b.compound)
            while (b.compound->getNumChildShapes() > 0)
                b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        // The body must not go on pointing at a shape that may be freed before the rebuild; the
        // placeholder lives as long as the body does.
        b.body->setCollisionShape(&b.placeholder);
        b.rebuild = true;
    }

    // Taking the object out of the world comes before freeing it. With keep the object itself
    // survives for reuse; in both cases objectDirty asks for it to be set up again.
    void removeObject(ColliderEntry& e, bool keep = false) {
        if (e.object && e.objectInWorld) world.removeCollisionObject(e.object.get());
        e.objectInWorld = false;
        if (!keep) e.object.reset();
        e.objectDirty = true;
    }

    // ------------------------------------------------------------ sync

    void sync() {
        if (attachDirty) reattach();
        for (auto& c : colliders) checkCollider(*c);
        for (auto& b : bodies) readSettings(*b, false);
        for (auto& b : bodies)
            if (b->rebuild) takeOutOfWorld(*b);
        for (auto& c : colliders)
            if (!c->owner && (c->objectDirty || c->shapeDirty)) rebuildStatic(*c);
        for (auto& b : bodies)
            if (b->rebuild) rebuildBody(*b);
        for (auto& b : bodies) {
            if (b->materialDirty) applyBodyMaterial(*b);
            syncBody(*b);
        }
        for (auto& c : colliders)
            if (!c->owner && c->poseDirty) placeStatic(*c);
    }

    void reattach() {
        attachDirty = false;
        for (auto& c : colliders) {
            BodyEntry* now = findOwner(*c->collider);
            if (now == c->owner) continue;
            if (c->owner) {
                // The old body is emptied before the collider is struck from its lists, because
                // its compound or shape pointer may still refer to this collider. takeOutOfWorld
                // also marks it for a rebuild without the collider.
                takeOutOfWorld(*c->owner);
                std::erase(c->owner->solids, c.get());
                std::erase(c->owner->triggers, c.get());
            }
            removeObject(*c, /*keep=*/true);
            c->owner = now;
            if (now) now->rebuild = true;
            c->objectDirty = true;
            c->poseDirty = true;
            // A pose means something else under a new owner: relative to the body, or in the world
            // when there is none. Forgetting the version makes checkCollider read the scale and
            // pose again in this same sync.
            c->syncedVersion = kNever;
        }
    }

    ShapeDesc descOf(const Collider& c, Vector3 scale) const {
        ShapeDesc s;
        s.kind = c.shape();
        s.scale = scale;
        switch (c.shape()) {
        case ColliderShape::Box: s.a = static_cast<const BoxCollider&>(c).size_; break;
        case ColliderShape::Sphere: s.b = static_cast<const SphereCollider&>(c).radius_; break;
        case ColliderShape::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            s.b = k.radius_;
            s.c = k.height_;
            // The registered field can be written without the setter, so a number outside the enum
            // is pulled into 0..2 before it selects an axis.
            s.axis = std::clamp(static_cast<int>(k.direction_), 0, 2);
            break;
        }
        }
        return s;
    }

    std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& s, const Collider& c) const {
        // Mirrored scales and negative sizes count by their absolute value. A value that is not
        // finite becomes 0, with a warning, so that no NaN reaches Bullet's bounds.
        auto fin = [&](float v) {
            if (std::isfinite(v)) return std::fabs(v);
            c.warnRefused("shape size or scale is not finite; using zero");
            return 0.0f;
        };
        Vector3 k{fin(s.scale.x), fin(s.scale.y), fin(s.scale.z)};
        switch (s.kind) {
        case ColliderShape::Box:
            // Bullet wants half the edge lengths. A size of (2, 1, 1) at scale (1, 3, 1) gives
            // half extents of (1, 1.5, 0.5).
            return std::make_unique<btBoxShape>(btVector3(fin(s.a.x) * k.x, fin(s.a.y) * k.y, fin(s.a.z) * k.z) * 0.5f);
        case ColliderShape::Sphere: return std::make_unique<btSphereShape>(fin(s.b) * std::max({k.x, k.y, k.z}));
        case ColliderShape::Capsule: {
            float along = s.axis == 0 ? k.x : s.axis == 1 ? k.y : k.z;
            float across = s.axis == 0 ? std::max(k.y, k.z) : s.axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
            float r = fin(s.b) * across;
            // Bullet's capsule height leaves out the two caps, so twice the scaled radius is taken
            // off the total. Radius 0.5 and height 2 at scale 1 give a straight part of 1. At
            // scale (2, 1, 1) along Y the radius becomes 1 and nothing is left, which gives a
            // sphere; max keeps the length from going negative.
            float straight = std::max(fin(s.c) * along - 2.0f * r, 0.0f);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        }
        return nullptr;
    }

    // World pose of a collider's shape, from its Transform.
    static btTransform worldPoseOf(const Collider& c, Vector3 center) {
        const Transform& t = c.transform();
        // The pose carries rotation and position only. The scale goes into the shape's dimensions
        // in makeShape, as a btTransform here is meant to be rigid.
        return btTransform(toBt(t.rotation()), toBt(t.transformPoint(center)));
    }
    static btTransform bodyPoseOf(const Rigidbody& rb) {
        const Transform& t = rb.transform();
        return btTransform(toBt(t.rotation()), toBt(t.position()));
    }

    // Notices what game code changed on a collider since the last sync.
    void checkCollider(ColliderEntry& e) {
        Collider& c = *e.collider;
        BodyEntry* b = e.owner;
        const Transform& ct = *e.transform;
        std::uint64_t v = ct.version();
        // After a write-back the collider's version is the body's own new one; anything game
        // code moved later has a newer version.
        bool moved = v != e.syncedVersion && !(b && v == b->writeBackVersion);
        e.syncedVersion = v;
        Vector3 scale = moved ? ct.lossyScale() : e.desc.scale;
        if (moved) e.poseDirty = true;
        ShapeDesc desc = descOf(c, scale);
        if (!(desc == e.desc) || !e.shape) {
            e.desc = desc;
            e.shapeDirty = true;
            if (b)
                b->rebuild = true;
            else
                e.objectDirty = true;
        }
        if (c.isTrigger_ != e.trigger) {
            e.trigger = c.isTrigger_;
            if (b)
                b->rebuild = true;
            else
                e.objectDirty = true;
        }
        if (!b && c.gameObject().layer() != e.layer) e.objectDirty = true;
        // Bitwise, so a NaN setting does not count as a change on every sync.
        if (std::bit_cast<std::uint32_t>(c.friction_) != std::bit_cast<std::uint32_t>(e.rawFriction) ||
            std::bit_cast<std::uint32_t>(c.bounciness_) != std::bit_cast<std::uint32_t>(e.rawBounciness))
            readMaterial(e);
        if (!(c.center_ == e.center)) {
            if (c.center_.isFinite())
                e.center = c.center_;
            else
                c.center_ = e.center;
            e.poseDirty = true;
        }
        if (!e.poseDirty || !b) return;
        // A collider on a body: its pose relative to the body.
        e.poseDirty = false;
        btTransform local = bodyPoseOf(*b->rb).inverse() * worldPoseOf(c, e.center);
        if (sameTransform(local, e.pose)) return;
        e.pose = local;
        if (b->rebuild || e.trigger) return; // followers are placed in syncBody
        if (!b->usesCompound) {
            b->rebuild = true; // the single shape is no longer centred on the body
            return;
        }
        auto it = std::find(b->solids.begin(), b->solids.end(), &e);
        if (it == b->solids.end()) {
            b->rebuild = true;
            return;
        }
        b->compound->updateChildTransform(static_cast<int>(it - b->solids.begin()), local, true);
        if (b->inWorld) world.updateSingleAabb(b->body.get());
    }

    // A collider's friction and bounciness, checked; the Bullet object that carries them is
    // updated in place (new contact points combine the new values).
    void readMaterial(ColliderEntry& e) {
        Collider& c = *e.collider;
        e.rawFriction = c.friction_;
        e.rawBounciness = c.bounciness_;
        float f = c.friction_, r = c.bounciness_;
        if (!std::isfinite(f)) {
            c.warnRefused("friction is not finite; using the default");
            f = Collider::kDefaultFriction;
        } else if (f < 0) {
            c.warnRefused("friction is negative; using 0");
            f = 0;
        }
        if (!std::isfinite(r)) {
            c.warnRefused("bounciness is not finite; using the default");
            r = Collider::kDefaultBounciness;
        } else if (r < 0 || r > 1) {
            c.warnRefused("bounciness is outside 0..1; clamped");
            r = std::clamp(r, 0.0f, 1.0f);
        }
        if (f == e.friction && r == e.bounciness) return;
        e.friction = f;
        e.bounciness = r;
        if (e.owner) {
            if (!e.trigger) e.owner->materialDirty = true;
        } else if (e.object) {
            e.object->setFriction(f);
            e.object->setRestitution(r);
        }
    }

    // A body's surface: its solid colliders' when they agree, else combined point by point
    // (combineMaterials) from the collider each contact point is on.
    void applyBodyMaterial(BodyEntry& b) {
        b.materialDirty = false;
        btRigidBody& body = *b.body;
        bool agree = true;
        for (const ColliderEntry* s : b.solids)
            agree = agree && s->friction == b.solids[0]->friction && s->bounciness == b.solids[0]->bounciness;
        const ColliderEntry* first = b.solids.empty() ? nullptr : b.solids[0];
        body.setFriction(first ? first->friction : Collider::kDefaultFriction);
        body.setRestitution(first ? first->bounciness : Collider::kDefaultBounciness);
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (!agree) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        body.setCollisionFlags(flags);
    }

    float sanitizedMass(BodyEntry& b) {
        float m = b.rb->mass_;
        // Zero is refused along with negative and non-finite masses because Bullet takes a mass of
        // zero to mean an immovable body.
        if (std::isfinite(m) && m > 0) return m;
        Log::warning("Rigidbody on '" + b.rb->gameObject().name() + "': mass " + std::to_string(m) +
                     " is not a positive number; using 1");
        return 1.0f;
    }

    // Turns drag per second into Bullet's damping, the share of velocity lost in one second;
    // Bullet raises (1 - damping) to the length of the step. Drag 1 gives about 0.632, and a step
    // of 0.02 s then keeps 0.368^0.02, about 0.98 of the velocity. The loss over a second thus
    // does not depend on the step length.
    static float dampingOf(float perSecond) {
        if (!(perSecond > 0)) return 0.0f; // also NaN
        return 1.0f - std::exp(-perSecond);
    }

    Vector3 bodyGravity(const BodyEntry& b) const { return b.gravityOn ? gravity : Vector3::zero(); }

    // Reads a body's settings; changes that need a new Bullet setup mark it for a rebuild.
    void readSettings(BodyEntry& b, bool fresh) {
        Rigidbody& r = *b.rb;
        if (fresh || r.isKinematic_ != b.kinematic) {
            b.kinematic = r.isKinematic_; // (setKinematic already stopped the body)
            b.rebuild = true;
        }
        if (fresh || r.detectCollisions_ != b.detect) {
            b.detect = r.detectCollisions_;
            b.rebuild = true;
        }
        if (fresh || r.gameObject().layer() != b.layer) {
            b.layer = r.gameObject().layer();
            b.rebuild = true; // pairs are filtered when Bullet makes them
        }
        if (!(r.mass_ == b.rawMass)) {
            b.rawMass = r.mass_;
            b.mass = sanitizedMass(b);
            // A body about to be rebuilt is skipped, since rebuildBody applies the mass itself
            // once the final shape is set. A kinematic body has no use for it until it becomes
            // dynamic, which is a rebuild as well.
            if (b.inWorld && !b.rebuild && !b.kinematic) applyMass(b);
        }
        // Bitwise compare, so a NaN setting does not count as a change on every sync.
        if (fresh || std::bit_cast<std::uint32_t>(r.drag_) != std::bit_cast<std::uint32_t>(b.rawDrag) ||
            std::bit_cast<std::uint32_t>(r.angularDrag_) != std::bit_cast<std::uint32_t>(b.rawAngularDrag)) {
            b.rawDrag = r.drag_;
            b.rawAngularDrag = r.angularDrag_;
            float drag = dampingOf(r.drag_), angular = dampingOf(r.angularDrag_);
            // Compares the converted values, so a change such as -1 to -2, both meaning no
            // damping, does not reach Bullet.
            if (fresh || drag != b.drag || angular != b.angularDrag) {
                b.drag = drag;
                b.angularDrag = angular;
                b.body->setDamping(drag, angular);
            }
        }
        if (fresh || r.useGravity_ != b.gravityOn) {
            b.gravityOn = r.useGravity_;
            b.body->setGravity(toBt(bodyGravity(b)));
        }
    }

    void applyMass(BodyEntry& b) {
        btVector3 inertia(0, 0, 0);
        if (b.kinematic) {
            b.body->setMassProps(0, inertia);
        } else {
            // The inertia comes from the shape the body has at this moment, so the shape must be
            // set before this is called.
            b.body->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
            b.body->setMassProps(b.mass, inertia);
        }
        b.body->updateInertiaTensor();
        // Bullet keeps gravity as a force, mass times acceleration, so it is set again with the
        // new mass in place.
        b.body->setGravity(toBt(bodyGravity(b)));
    }

    // Fills in what the pair filter reads. It must run before the object is added to the world,
    // because that is when pairs are judged. The collider and placeholder fields are left to the
    // callers.
    void setInfo(ObjectInfo& i, const BodyEntry* b, bool trigger, int layer) {
        i.layer = static_cast<std::uint8_t>(layer);
        i.body = const_cast<BodyEntry*>(b);
        i.kind = !b ? SimKind::Static : b->kinematic ? SimKind::Kinematic : SimKind::Dynamic;
        i.trigger = trigger;
        i.detect = b ? b->detect : true;
        i.ownerId = b ? b->id : 0;
    }

    void ensureShape(ColliderEntry& e) {
        if (!e.shapeDirty && e.shape) return;
        // The assignment frees the old shape. No body may still be using it, which sync ensures by
        // emptying marked bodies first; a collider's own object is pointed at the new shape on the
        // next line.
        e.shape = makeShape(e.desc, *e.collider);
        if (e.object) e.object->setCollisionShape(e.shape.get());
        e.shapeDirty = false;
    }

    void rebuildStatic(ColliderEntry& e) {
        removeObject(e, /*keep=*/true);
        ensureShape(e);
        if (!e.object) e.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.object;
        o.setCollisionShape(e.shape.get());
        o.setUserPointer(&e.info);
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.forceActivationState(ISLAND_SLEEPING);
        o.setFriction(e.friction);
        o.setRestitution(e.bounciness);
        e.layer = e.collider->gameObject().layer();
        setInfo(e.info, nullptr, e.trigger, e.layer);
        e.info.collider = &e;
        if (e.poseDirty) e.pose = worldPoseOf(*e.collider, e.center);
        e.poseDirty = false;
        o.setWorldTransform(e.pose);
        o.setInterpolationWorldTransform(e.pose);
        world.addCollisionObject(&o, filterGroup(e.layer), filterMask(e.layer, filter.ignored));
        e.objectInWorld = true;
        e.objectDirty = false;
    }

    void placeStatic(ColliderEntry& e) {
        // Cleared before the check, so a transform that is not finite is reported once per change
        // and not on every sync.
        e.poseDirty = false;
        const Transform& t = e.collider->transform();
        if (!t.transformPoint(e.center).isFinite() || !finiteQ(t.rotation())) {
            e.collider->warnRefused("its transform is not finite; the collider stays where it was");
            return;
        }
        btTransform pose = worldPoseOf(*e.collider, e.center);
        e.pose = pose;
        if (!e.object) return;
        e.object->setWorldTransform(pose);
        e.object->setInterpolationWorldTransform(pose);
        // The world does not refresh static bounds by itself here, so without this call a moved
        // collider would still be looked for at its old place.
        if (e.objectInWorld) world.updateSingleAabb(e.object.get());
    }

    // Builds a body's Bullet setup from its colliders and settings and puts it in the world.
    void rebuildBody(BodyEntry& b) {
        b.solids.clear();
        b.triggers.clear();
        for (auto& c : colliders)
            if (c->owner == &b) (c->trigger ? b.triggers : b.solids).push_back(c.get());
        auto byId = [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; };
        std::sort(b.solids.begin(), b.solids.end(), byId);
        std::sort(b.triggers.begin(), b.triggers.end(), byId);

        btCollisionShape* shape = &b.placeholder;
        b.usesCompound = false;
        for (ColliderEntry* s : b.solids) {
            ensureShape(*s);
            removeObject(*s); // a solid collider on a body has no object of its own
        }
        if (b.solids.size() == 1 && nearlyIdentity(b.solids[0]->pose)) {
            shape = b.solids[0]->shape.get();
        } else if (!b.solids.empty()) {
            if (!b.compound) b.compound = std::make_unique<btCompoundShape>();
            for (ColliderEntry* s : b.solids) b.compound->addChildShape(s->pose, s->shape.get());
            shape = b.compound.get();
            b.usesCompound = true;
        }
        btRigidBody& body = *b.body;
        body.setCollisionShape(shape);
        setInfo(b.info, &b, false, b.layer);
        b.info.collider = nullptr;
        b.info.placeholder = b.solids.empty();

        int flags =
            body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        applyBodyMaterial(b);
        applyMass(b);
        body.forceActivationState(DISABLE_DEACTIVATION);
        btTransform pose = bodyPoseOf(*b.rb);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        b.syncedVersion = b.transform->version();
        world.addRigidBody(&body, filterGroup(b.layer), filterMask(b.layer, filter.ignored));
        body.setGravity(toBt(bodyGravity(b)));
        b.inWorld = true;
        b.rebuild = false;
        pushVelocities(b, /*force=*/true);

        for (ColliderEntry* t : b.triggers) {
            ensureShape(*t);
            removeObject(*t, /*keep=*/true);
            if (!t->object) t->object = std::make_unique<btCollisionObject>();
            btCollisionObject& o = *t->object;
            o.setCollisionShape(t->shape.get());
            o.setUserPointer(&t->info);
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.forceActivationState(DISABLE_DEACTIVATION);
            setInfo(t->info, &b, true, b.layer);
            t->info.collider = t;
            btTransform tp = pose * t->pose;
            o.setWorldTransform(tp);
            o.setInterpolationWorldTransform(tp);
            world.addCollisionObject(&o, filterGroup(b.layer), filterMask(b.layer, filter.ignored));
            t->objectInWorld = true;
            t->objectDirty = false;
        }
    }

    // Moves the trigger objects to the body's current Bullet pose without touching their bounds.
    // syncBody refreshes those itself; after a step, the next step or ray cast does it.
    void placeTriggers(BodyEntry& b) {
        const btTransform& pose = b.body->getWorldTransform();
        for (ColliderEntry* t : b.triggers) {
            if (!t->object) continue;
            btTransform tp = pose * t->pose;
            t->object->setWorldTransform(tp);
            t->object->setInterpolationWorldTransform(tp);
        }
    }

    // Teleports a body whose transform game code moved, and pushes changed velocities.
    void syncBody(BodyEntry& b) {
        if (!b.inWorld) return;
        Transform& t = *b.transform;
        std::uint64_t v = t.version();
        bool placeTrig = false;
        if (v != b.syncedVersion) {
            b.syncedVersion = v;
            Vector3 p = t.position();
            Quaternion q = t.rotation();
            if (p.isFinite() && finiteQ(q)) {
                btTransform pose(toBt(q), toBt(p));
                b.body->setWorldTransform(pose);
                b.body->setInterpolationWorldTransform(pose);
                world.updateSingleAabb(b.body.get());
                placeTrig = true;
            } else {
                Log::warning("Rigidbody on '" + b.rb->gameObject().name() + "': position " + show(p) +
                             " or rotation is not finite; the body stays where it was");
            }
        }
        for (ColliderEntry* tr : b.triggers)
            if (tr->poseDirty) {
                tr->poseDirty = false;
                placeTrig = true;
            }
        if (placeTrig) {
            placeTriggers(b);
            for (ColliderEntry* tr : b.triggers)
                if (tr->objectInWorld) world.updateSingleAabb(tr->object.get());
        }
        pushVelocities(b, false);
    }

    void pushVelocities(BodyEntry& b, bool force) {
        Rigidbody& r = *b.rb;
        // A kinematic body follows its transform; its Bullet velocity is set to zero on a rebuild
        // and left alone otherwise.
        if (b.kinematic) {
            if (force) {
                b.body->setLinearVelocity(btVector3(0, 0, 0));
                b.body->setAngularVelocity(btVector3(0, 0, 0));
            }
            return;
        }
        // Equal values mean game code has not touched the velocity since the last exchange, so
        // Bullet's own is left in place. A setter call or a direct write to the field makes them
        // differ and is pushed.
        if (force || !(r.velocity_ == b.pushedVelocity)) {
            if (!r.velocity_.isFinite()) {
                Log::warning("Rigidbody on '" + r.gameObject().name() + "': velocity " + show(r.velocity_) +
                             " is not finite; using zero");
                // The component is corrected too, so the next sync compares two finite values and
                // does not warn again.
                r.velocity_ = Vector3::zero();
            }
            b.pushedVelocity = r.velocity_;
            b.body->setLinearVelocity(toBt(r.velocity_));
        }
        if (force || !(r.angularVelocity_ == b.pushedAngular)) {
            if (!r.angularVelocity_.isFinite()) {
                Log::warning("Rigidbody on '" + r.gameObject().name() + "': angular velocity " +
                             show(r.angularVelocity_) + " is not finite; using zero");
                r.angularVelocity_ = Vector3::zero();
            }
            b.pushedAngular = r.angularVelocity_;
            b.body->setAngularVelocity(toBt(r.angularVelocity_));
        }
    }

    // ------------------------------------------------------------ step

    void step(float dt) {
        sync();
        world.stepSimulation(dt, 0, dt);
        aabbsStale = true;
        collectContacts();
        writeBack();
        // By index: entered stays as it is until the next step.
        for (std::size_t i = 0; i < entered.size(); ++i) deliver(entered[i]);
    }

    Vector3 velocityBeforeStep(const ColliderEntry& e) const {
        return (e.owner && !e.owner->kinematic) ? e.owner->pushedVelocity : Vector3::zero();
    }

    // Pairs touching after this step (Bullet holds a contact point for them: overlapping, or
    // closer than its contact threshold of about 2 cm); `entered` gets those that were not
    // touching before, in key order, each with its points in the order Bullet holds them. A
    // resting pair keeps its points, so it is not reported again. Time linear in the contact
    // points of the step.
    void collectContacts() {
        const TouchSet& before = touchSets[touchingNow];
        touchingNow ^= 1;
        TouchSet& now = touchSets[touchingNow];
        now.clear();
        // Whether which collider a point stands for depends on the point (a compound body).
        auto byChild = [](const ObjectInfo* i) { return i && !i->collider && i->body && i->body->usesCompound; };
        auto touchOf = [&](ColliderEntry* a, ColliderEntry* b, bool& swapped) -> Touch* {
            if (!a || !b || a == b) return nullptr;
            swapped = a->id > b->id;
            if (swapped) std::swap(a, b);
            return &now.get(PairKey{a->id, b->id, a->trigger || b->trigger}, a, b);
        };
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int np = m->getNumContacts();
            if (np == 0) continue;
            const ObjectInfo* i0 = infoOf(m->getBody0());
            const ObjectInfo* i1 = infoOf(m->getBody1());
            bool swapped = false;
            if (!byChild(i0) && !byChild(i1)) {
                // Every point of the manifold is of one pair.
                if (Touch* t = touchOf(resolve(i0, -1), resolve(i1, -1), swapped)) now.addRun(*t, {m, 0, np, swapped});
                continue;
            }
            for (int j = 0; j < np; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (Touch* t = touchOf(resolve(i0, pt.m_index0), resolve(i1, pt.m_index1), swapped))
                    now.addRun(*t, {m, j, 1, swapped});
            }
        }
        entered.clear();
        enteredPoints.clear();
        for (const Touch& t : now.touches) {
            if (before.find(t.key) != kNone) continue;
            PendingContact p;
            p.key = t.key;
            p.a = Ref<Collider>(t.a->collider);
            p.b = Ref<Collider>(t.b->collider);
            p.velocityA = velocityBeforeStep(*t.a);
            p.velocityB = velocityBeforeStep(*t.b);
            p.firstPoint = static_cast<std::uint32_t>(enteredPoints.size());
            for (std::uint32_t r = t.firstRun; r != kNone; r = now.runs[r].next) {
                const TouchSet::Run& run = now.runs[r];
                for (int j = run.first; j < run.first + run.count; ++j) {
                    const btManifoldPoint& pt = run.manifold->getContactPoint(j);
                    RawPoint rp{fromBt(pt.getPositionWorldOnA()), fromBt(pt.getPositionWorldOnB()),
                                fromBt(pt.m_normalWorldOnB), pt.getDistance()};
                    if (run.swapped) {
                        std::swap(rp.onA, rp.onB);
                        rp.normalOnB = -rp.normalOnB;
                    }
                    enteredPoints.push_back(rp);
                }
            }
            p.pointCount = static_cast<std::uint32_t>(enteredPoints.size()) - p.firstPoint;
            entered.push_back(std::move(p));
        }
        std::sort(entered.begin(), entered.end(),
                  [](const PendingContact& x, const PendingContact& y) { return x.key < y.key; });
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            if (!b.inWorld || b.kinematic) continue;
            const btTransform& x = b.body->getWorldTransform();
            Transform& t = *b.transform;
            t.setPositionAndRotation(fromBt(x.getOrigin()), fromBt(x.getRotation()));
            b.writeBackVersion = b.syncedVersion = t.version();
            b.pushedVelocity = b.rb->velocity_ = fromBt(b.body->getLinearVelocity());
            b.pushedAngular = b.rb->angularVelocity_ = fromBt(b.body->getAngularVelocity());
            if (!b.triggers.empty()) placeTriggers(b);
        }
    }

    // Reports one new contact to both sides. A contact whose collider left the simulation in
    // an earlier hook of this step is dropped; once started, both sides hear of it.
    void deliver(const PendingContact& p) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b || !a->entry_ || !b->entry_) return;
        auto sideOf = [](Collider* mine, Collider* other) {
            ContactSide s;
            s.self = mine;
            s.other = other;
            const ColliderEntry& se = *mine->entry_;
            const ColliderEntry& oe = *other->entry_;
            // A contact on a compound body goes to the object with the Rigidbody, not to the child
            // carrying the collider; that child is named in thisCollider.
            s.receiver = Ref<GameObject>(se.owner ? &se.owner->rb->gameObject() : &mine->gameObject());
            s.otherBody = Ref<Rigidbody>(oe.owner ? oe.owner->rb : nullptr);
            return s;
        };
        // Both sides are worked out before any hook runs, because a hook on the first side may
        // remove a collider or body that the second side needs to look up.
        ContactSide sa = sideOf(a, b), sb = sideOf(b, a);
        sa.velocitySelf = sb.velocityOther = p.velocityA;
        sb.velocitySelf = sa.velocityOther = p.velocityB;
        // Stored normals point toward a, so b's side has to negate them to have them point toward
        // itself.
        sb.flip = true;
        deliverSide(p, sa);
        deliverSide(p, sb);
    }

    void deliverSide(const PendingContact& p, const ContactSide& s) {
        Ref<Collider> selfRef(s.self), otherRef(s.other);
        GameObject* receiver = s.receiver.get();
        if (!receiver || !selfRef || !otherRef) return;
        // Refs, so that a component destroyed by an earlier hook is skipped. The scratch is
        // the world's: hooks cannot step the world, so deliveries do not nest.
        std::vector<Ref<Component>>& targets = deliveryTargets;
        targets.clear();
        for (auto& c : receiver->components()) targets.emplace_back(c.get());
        if (p.key.trigger) {
            for (auto& t : targets)
                if (Component* c = t.get(); c && otherRef) c->onTriggerEnter(*s.other);
            targets.clear();
            return;
        }
        Collision& col = deliveryCollision;
        col.collider = s.other;
        col.gameObject = &s.other->gameObject();
        col.rigidbody = s.otherBody.get();
        col.thisCollider = s.self;
        col.relativeVelocity = s.velocityOther - s.velocitySelf;
        col.contacts.clear();
        for (std::uint32_t k = 0; k < p.pointCount; ++k) {
            const RawPoint& rp = enteredPoints[p.firstPoint + k];
            ContactPoint cp;
            cp.point = (rp.onA + rp.onB) * 0.5f;
            cp.normal = s.flip ? -rp.normalOnB : rp.normalOnB;
            cp.separation = rp.distance;
            cp.thisCollider = s.self;
            cp.otherCollider = s.other;
            col.contacts.push_back(cp);
        }
        for (auto& t : targets)
            if (Component* c = t.get(); c && otherRef) c->onCollisionEnter(col);
        targets.clear();
    }

    // ------------------------------------------------------------ queries

    bool prepareRay(const Ray& ray, float maxDistance, btVector3& from, btVector3& to, float& length) {
        Vector3 dir = ray.direction.normalized();
        if (!ray.origin.isFinite() || !ray.direction.isFinite() || dir == Vector3::zero()) {
            Log::warning("Physics ray cast: ray from " + show(ray.origin) + " along " + show(ray.direction) +
                         " has no usable direction; it hits nothing");
            return false;
        }
        // Written this way round so that a NaN distance is refused along with zero and negative
        // ones.
        if (!(maxDistance > 0)) return false;
        // Changes made since the last step, such as a moved transform or a new collider, are
        // brought in first, so the ray meets the scene as the game sees it now.
        sync();
        // Objects moved during the last step after their bounds were computed. The flag limits the
        // full refresh to the first ray after a step.
        if (aabbsStale) {
            world.updateAabbs();
            aabbsStale = false;
        }
        // An unlimited ray ends just past the far corner of everything in the world, so hit
        // fractions keep their precision.
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        float reach = 0;
        for (int i = 0; i < 8; ++i) {
            // The three lowest bits of i choose between the low and high side on x, y and z, which
            // runs through all eight corners: i = 5 gives high x, low y, high z.
            btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
            reach = std::max(reach, (corner - toBt(ray.origin)).length());
        }
        // If the farthest corner is 40 units away, a ray of any greater length is cut to 41 and a
        // ray of 10 stays at 10. The extra unit keeps the end of the ray clear of the farthest
        // surface.
        length = std::min(maxDistance, reach + 1.0f);
        from = toBt(ray.origin);
        to = toBt(ray.origin + dir * length);
        return true;
    }

    bool fill(const RayHitRecord& r, const Ray& ray, float length, RaycastHit& hit) {
        ColliderEntry* e = resolve(infoOf(r.object), r.child);
        if (!e) return false;
        // The fraction refers to the shortened ray, so the same length must be used to turn it
        // back: 0.25 of 41 units is 10.25.
        hit.distance = r.fraction * length;
        hit.point = ray.origin + ray.direction.normalized() * hit.distance;
        hit.normal = fromBt(r.normal).normalized();
        hit.collider = e->collider;
        hit.gameObject = &e->collider->gameObject();
        hit.rigidbody = e->owner ? e->owner->rb : nullptr;
        return true;
    }

    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
        btVector3 from, to;
        float length = 0;
        if (!prepareRay(ray, maxDistance, from, to, length)) return false;
        ClosestRay cb;
        world.rayTest(from, to, cb);
        if (!cb.best.object) return false;
        RaycastHit h;
        if (!fill(cb.best, ray, length, h)) return false;
        // Copied at the very end, so a miss leaves the caller's hit untouched.
        hit = h;
        return true;
    }

    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance) {
        std::vector<RaycastHit> out;
        btVector3 from, to;
        float length = 0;
        if (!prepareRay(ray, maxDistance, from, to, length)) return out;
        AllRay cb;
        world.rayTest(from, to, cb);
        for (const RayHitRecord& r : cb.hits) {
            RaycastHit h;
            if (fill(r, ray, length, h)) out.push_back(h);
        }
        std::sort(out.begin(), out.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return out;
    }

    void setIgnoredLayers(const LayerMatrix& m) {
        // An unchanged matrix would otherwise cost a rebuild of the whole world.
        if (m == filter.ignored) return;
        filter.ignored = m;
        // Bullet filters a pair when it makes it: put every object back so pairs are made anew.
        for (auto& b : bodies) b->rebuild = true;
        for (auto& c : colliders)
            if (!c->owner) c->objectDirty = true;
    }

    void setGravity(Vector3 g) {
        gravity = g;
        world.setGravity(toBt(g));
        // Set on each body as well, because the bodies opt out of the world's gravity; those with
        // gravity switched off get zero.
        for (auto& b : bodies) b->body->setGravity(toBt(bodyGravity(*b)));
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Returns the world the engine already has, if any, so calling it twice does not add a second one.
// The raw pointer stays good after the move, as only ownership passes to the engine.
PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    if (PhysicsWorld* w = engine.system<PhysicsWorld>()) return *w;
    auto w = std::make_unique<PhysicsWorld>();
    PhysicsWorld* raw = w.get();
    engine.addSystem(std::move(w));
    return *raw;
}

PhysicsWorld* PhysicsWorld::find() { return Engine::hasCurrent() ? Engine::current().system<PhysicsWorld>() : nullptr; }

void PhysicsWorld::fixedStep(float fixedDeltaTime) {
    // A step of zero, a negative one, NaN or infinity is skipped whole, without even a sync.
    if (!(fixedDeltaTime > 0) || !std::isfinite(fixedDeltaTime)) return;
    impl_->step(fixedDeltaTime);
}

void PhysicsWorld::sceneLoaded(Scene& scene) {
    // Starts from the default, so a scene without the setting does not inherit the gravity of the
    // one before it.
    Vector3 g = kDefaultGravity;
    const auto& settings = scene.settings();
    if (settings.is_object() && settings.contains("gravity")) {
        std::string why;
        if (!parseGravity(settings["gravity"], g, why)) {
            Log::warning("scene '" + scene.name() + "': " + why + "; using " + show(kDefaultGravity));
            g = kDefaultGravity;
        }
    }
    impl_->setGravity(g);
    // Starts empty for the same reason: pairs ignored by the previous scene or by
    // ignoreLayerCollision are dropped when a scene loads.
    LayerMatrix ignored{};
    if (settings.is_object() && settings.contains("ignoreLayerCollisions")) {
        std::vector<std::pair<int, int>> pairs;
        std::string why;
        if (parseLayerPairs(settings["ignoreLayerCollisions"], pairs, why)) {
            for (auto [a, b] : pairs) {
                // Both rows are set to keep the matrix symmetric, since the filter looks at one of
                // them only. For [3, 5], row 3 gets bit 5 and row 5 gets bit 3.
                ignored[static_cast<std::size_t>(a)] |= 1u << b;
                ignored[static_cast<std::size_t>(b)] |= 1u << a;
            }
        } else {
            Log::warning("scene '" + scene.name() + "': " + why + "; every layer touches every layer");
        }
    }
    impl_->setIgnoredLayers(ignored);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= GameObject::kLayerCount || b >= GameObject::kLayerCount) {
        Log::warning("PhysicsWorld: layers " + std::to_string(a) + " and " + std::to_string(b) + " are not both 0.." +
                     std::to_string(GameObject::kLayerCount - 1) + "; ignored");
        return;
    }
    // Works on a copy, so that setIgnoredLayers can compare it with the matrix in force and mark
    // objects for re-adding only if something changed.
    LayerMatrix m = impl_->filter.ignored;
    auto set = [ignore](std::uint32_t& row, int bit) { row = ignore ? (row | (1u << bit)) : (row & ~(1u << bit)); };
    set(m[static_cast<std::size_t>(a)], b);
    set(m[static_cast<std::size_t>(b)], a);
    impl_->setIgnoredLayers(m);
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    // Also keeps the shift below within 32 bits; layers out of range count as not ignored.
    if (a < 0 || b < 0 || a >= GameObject::kLayerCount || b >= GameObject::kLayerCount) return false;
    return (impl_->filter.ignored[static_cast<std::size_t>(a)] >> b) & 1u;
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vector3 g) {
    if (!g.isFinite()) {
        Log::warning("PhysicsWorld: gravity " + show(g) + " is not finite; kept " + show(impl_->gravity));
        return;
    }
    impl_->setGravity(g);
}

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    return impl_->raycast(ray, hit, maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance) {
    return impl_->raycastAll(ray, maxDistance);
}

void PhysicsWorld::syncTransforms() { impl_->sync(); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

namespace {
class LineCollector final : public btIDebugDraw {
public:
    explicit LineCollector(std::vector<PhysicsWorld::DebugLine>& out) : out_(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out_.push_back({fromBt(from), fromBt(to), false});
    }
    // Contacts are drawn as a line of half a unit along the normal, flagged true to tell them
    // apart from the wireframe lines.
    void drawContactPoint(const btVector3& at, const btVector3& normal, btScalar, int, const btVector3&) override {
        out_.push_back({fromBt(at), fromBt(at + normal * 0.5f), true});
    }
    void reportErrorWarning(const char* text) override { Log::warning(std::string("physics debug draw: ") + text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe | DBG_DrawContactPoints; }

private:
    std::vector<PhysicsWorld::DebugLine>& out_;
};
} // namespace

void PhysicsWorld::debugLines(std::vector<DebugLine>& out) {
    out.clear();
    LineCollector collector(out);
    // The collector lives only as long as this call, so the world must forget it before returning.
    // No sync is made here: the lines show the state Bullet holds at the moment.
    impl_->world.setDebugDrawer(&collector);
    impl_->world.debugDrawWorld();
    impl_->world.setDebugDrawer(nullptr);
}

void PhysicsWorld::addBody(Rigidbody& body) { impl_->addBody(body); }
void PhysicsWorld::removeBody(Rigidbody& body) { impl_->removeBody(body); }
void PhysicsWorld::addCollider(Collider& collider) { impl_->addCollider(collider); }
void PhysicsWorld::removeCollider(Collider& collider) { impl_->removeCollider(collider); }

// ---------------------------------------------------------------- shorthands

namespace {
PhysicsWorld* worldFor(const char* what) {
    PhysicsWorld* w = PhysicsWorld::find();
    if (!w) Log::warning(std::string("Physics::") + what + ": no PhysicsWorld in the engine; nothing is hit");
    return w;
}
} // namespace

namespace Physics {

bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    PhysicsWorld* w = worldFor("raycast");
    // Without a world the result is false and hit stays as it was.
    return w && w->raycast(ray, hit, maxDistance);
}

std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance) {
    PhysicsWorld* w = worldFor("raycastAll");
    return w ? w->raycastAll(ray, maxDistance) : std::vector<RaycastHit>{};
}

// Gives the default without a warning when there is no world, unlike the other calls here.
Vector3 gravity() {
    PhysicsWorld* w = PhysicsWorld::find();
    return w ? w->gravity() : PhysicsWorld::kDefaultGravity;
}

void setGravity(Vector3 g) {
    if (PhysicsWorld* w = PhysicsWorld::find())
        w->setGravity(g);
    else
        Log::warning("Physics::setGravity: no PhysicsWorld in the engine; ignored");
}

void ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::find())
        w->ignoreLayerCollision(a, b, ignore);
    else
        Log::warning("Physics::ignoreLayerCollision: no PhysicsWorld in the engine; ignored");
}

} // namespace Physics

void registerPhysicsTypes() {
    Registry::add<Collider>("Collider");
    Registry::add<BoxCollider>("BoxCollider");
    Registry::add<SphereCollider>("SphereCollider");
    Registry::add<CapsuleCollider>("CapsuleCollider");
    Registry::add<Rigidbody>("Rigidbody");
    // The names are listed in the order of the enumerators, X = 0 to Z = 2.
    Registry::addEnumNames(typeid(CapsuleDirection), {"X", "Y", "Z"});
    // Checks the setting with the same parser sceneLoaded uses and throws the value away. A bad
    // one is thus reported through the load context, while sceneLoaded reads it again to apply it.
    Layout::declareSceneSetting("gravity", [](const nlohmann::json& j, LoadContext& ctx) {
        Vector3 g;
        std::string why;
        if (!parseGravity(j, g, why)) ctx.fail(why);
    });
    Layout::declareSceneSetting("ignoreLayerCollisions", [](const nlohmann::json& j, LoadContext& ctx) {
        std::vector<std::pair<int, int>> pairs;
        std::string why;
        if (!parseLayerPairs(j, pairs, why)) ctx.fail(why);
    });
}

} // namespace engine
