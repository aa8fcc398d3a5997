// Transform: position, rotation and scale of a GameObject, local to its parent, and the
// parent/child links (which do not own; the scene owns every object).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
public:
    // World placement.
    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    // Both at once, as setPosition(p) then setRotation(q) leave them, counted as one change.
    void setPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    // Product of the scales up the chain (rotation ignored), like a lossy world scale.
    Vector3 lossyScale() const;

    // Local placement, relative to the parent.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    // Cached: recomputed only after this transform or an ancestor changed.
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
    Vector3 inverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }

    void translate(Vector3 delta, Space space = Space::Self);
    // Rotates by Euler angles (degrees), about local axes (Self) or world axes (World).
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void rotate(Vector3 axis, float degrees, Space space = Space::Self);
    // Turns forward toward the point, with world up.
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    // --- Hierarchy ---
    Transform* parent() const { return parent_; }
    // Reparents. With keepWorld the world placement is kept and the local one recomputed;
    // otherwise the local placement is kept. A parent that would make a cycle is refused.
    bool setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    Transform* root();
    bool isChildOf(const Transform* ancestor) const;
    // Child by name or relative path "A/B", active or not; nullptr if none.
    Transform* find(const std::string& path) const;
    // Path from the root, "/Root/Child".
    std::string path() const;

    // Bumped on every change of this transform or an ancestor's (a change stamps the subtree
    // below it); physics uses it to notice placements set by game code.
    unsigned long long version() const { return worldVersion_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class LayoutBuilder;
    void touched();
    void stampSubtree(unsigned long long version);
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned long long worldVersion_ = 0; // the newest change of this transform or an ancestor
    mutable Matrix4x4 worldMatrix_;
    mutable unsigned long long worldMatrixVersion_ = ~0ULL; // version() worldMatrix_ was made at
    mutable Matrix4x4 inverseWorldMatrix_;
    mutable unsigned long long inverseWorldMatrixVersion_ = ~0ULL;
};

} // namespace engine
