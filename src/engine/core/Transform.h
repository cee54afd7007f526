#pragma once
// Position, rotation and scale in a parent chain. The convention is Math.h's: left-handed,
// Y up, Z forward, Euler degrees applied Z, X, Y. A Transform owns its children's GameObjects.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform : public Component {
public:
    static constexpr std::string_view kTypeName = "Transform";
    Transform();  // out of line: the children need GameObject complete
    ~Transform() override;

    // Local pose ---------------------------------------------------------------------------------
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);

    // World pose ---------------------------------------------------------------------------------
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;

    Vector3 right() const;
    Vector3 up() const;
    Vector3 forward() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;  // rotation and scale
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::Up());

    // Hierarchy ----------------------------------------------------------------------------------
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local pose is kept. Re-parenting into
    // one's own subtree is refused with a log line. nullptr makes the object a root of the scene
    // it was in.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // A direct child by name, or a path "A/B/C" below this transform; dead objects are skipped.
    Transform* Find(std::string_view nameOrPath) const;
    // Depth-first search of the whole subtree (excluding self) by name.
    Transform* FindDeep(std::string_view name) const;
    void DetachChildren();

    // Owned children, in sibling order. Entries of destroyed children stay until the end of frame
    // but read dead.
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

private:
    friend class GameObject;
    friend class World;
    friend struct ComponentAccess;
    std::unique_ptr<GameObject> ReleaseChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace engine
