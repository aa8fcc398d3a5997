// Transform placement math and hierarchy links.
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// One counter serves all transforms, so each change gets a number no earlier change had. The
// cached matrices start at version ~0, which differs from the initial 0, so their first read
// computes them.
unsigned long long g_transformClock = 0;
}

void Transform::touched() { stampSubtree(++g_transformClock); }

// Descendants take the same stamp because their world placement depends on this one. No matrix is
// cleared: the caches notice the differing version when next read. The cost grows with the size of
// the subtree.
void Transform::stampSubtree(unsigned long long version) {
    worldVersion_ = version;
    for (Transform* c : children_) c->stampSubtree(version);
}

Vector3 Transform::position() const {
    // The parent's matrix carries its scale: local (1, 0, 0) under an unrotated parent at (5, 0,
    // 0) with scale 2 lies at (7, 0, 0).
    return parent_ ? parent_->localToWorldMatrix().multiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quaternion q) {
    // Solves parent * local = q for local, hence the inverse on the left.
    setLocalRotation(parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized());
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    // Neither local value depends on the other, so one stamp serves both.
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    touched();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::scale(s, p->localScale_);
    return s;
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    touched();
}

void Transform::setLocalRotation(Quaternion q) {
    localRotation_ = q;
    touched();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    touched();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    // Stamps reach the whole subtree, so this one comparison also covers changes of the ancestors.
    // Code that writes a local field directly must call touched() afterwards, or the old matrix is
    // returned.
    if (worldVersion_ != worldMatrixVersion_) {
        Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldMatrixVersion_ = worldVersion_;
    }
    return worldMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    if (worldVersion_ != inverseWorldMatrixVersion_) {
        // The inverse has its own version, so it is computed only when somebody asks for it.
        inverseWorldMatrix_ = localToWorldMatrix().inverse();
        inverseWorldMatrixVersion_ = worldVersion_;
    }
    return inverseWorldMatrix_;
}

void Transform::translate(Vector3 delta, Space space) {
    // With Self the delta is turned by the rotation but not scaled, so its length stays in world
    // units.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vector3 e, Space space) {
    Quaternion q = Quaternion::euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation((localRotation_ * q).normalized());
    else
        setRotation((q * rotation()).normalized());
}

void Transform::rotate(Vector3 axis, float degrees, Space space) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation((localRotation_ * q).normalized());
    else
        setRotation((q * rotation()).normalized());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it
    // was.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

bool Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return true;
    // A cycle would keep stampSubtree, root and the other walks along the links from ending. A
    // null parent is allowed and makes this a root.
    if (parent && (parent == this || parent->isChildOf(this))) return false;
    // The world placement is worked out through parent_, so it must be read before the links
    // change.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // A tree lives in one scene: follow the new parent's.
    if (parent_ && &parent_->gameObject().scene() != &gameObject().scene())
        gameObject().engine().moveTree(&gameObject(), parent_->gameObject().scene());
    gameObject().refreshActive();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A zero parent scale cannot be divided out, so the world value is then taken as the local
        // one. Otherwise world scale 6 under a parent scale of 2 gives local 3.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // Needed without keepWorld too: the local values are unchanged, but the new parent gives them
    // another world placement. It also covers localScale_, written directly above.
    touched();
    return true;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform* ancestor) const {
    // The walk starts at the parent, so a transform is not its own child; setParent tests that
    // case separately.
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

Transform* Transform::find(const std::string& path) const {
    const Transform* cur = this;
    std::size_t start = 0;
    // For "A/B" the first pass looks up "A" among the children and the second "B" among A's. The
    // <= lets a trailing slash yield one last empty segment, so "A/" matches only a child of A
    // with an empty name.
    while (cur && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == seg) {
                // The first child of that name is taken for good: if it has no "B", a later
                // sibling also called "A" is not tried.
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

std::string Transform::path() const {
    std::string p = "/" + gameObject().name();
    // Each ancestor's name goes in front, so the root ends up first.
    for (const Transform* t = parent_; t; t = t->parent_) p = "/" + t->gameObject().name() + p;
    return p;
}

} // namespace engine
