/*
 * Stores a pose relative to the parent and derives world values by walking up parent_ on each
 * call. Nothing derived is cached, so a moved parent shows in its descendants at the next read.
 * World setters convert into the parent's space and then store locally. The same tree carries
 * ownership: children_ owns the child objects, and SetParent moves an object by taking its
 * unique_ptr out of one list and handing it to another, optionally recomputing the local pose in
 * between.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// The scale left once the rotation is taken out of a rotation-and-scale block (exact without
// skew, the usual approximation with it).
Vector3 ScaleOf(const glm::mat3& rs, const Quaternion& rotation) {
    // With rs = R * S, the inverse of R leaves S, whose diagonal is the scale. A quarter turn
    // about z with scale (2, 3, 1) gives (2, 3, 1) back.
    const glm::mat3 s = glm::mat3_cast(glm::inverse(rotation)) * rs;
    return {s[0][0], s[1][1], s[2][2]};
}
}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

void Transform::SetLocalPosition(const Vector3& p) { localPosition_ = p; }
void Transform::SetLocalRotation(const Quaternion& q) {
    // A unit quaternion is kept bit for bit, so a pose copied through the setter reads back equal.
    const float n = glm::dot(q, q);
    // n is the squared length, so no square root is needed for the test.
    localRotation_ = std::abs(n - 1.f) < 1e-5f ? q : glm::normalize(q);
}
Vector3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { localRotation_ = math::Euler(degrees); }
void Transform::SetLocalScale(const Vector3& s) { localScale_ = s; }

// Only the parent's matrix matters here; the object's own rotation and scale do not move its
// origin.
Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    // Normalised at each level so rounding does not build up along a deep chain. Scale plays no
    // part in it.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    // A child scaled (3, 1, 1) under an unrotated parent scaled (2, 2, 2) yields (6, 2, 2).
    return ScaleOf(glm::mat3(localToWorldMatrix()), rotation());
}

Vector3 Transform::right() const { return rotation() * math::Right(); }
Vector3 Transform::up() const { return rotation() * math::Up(); }
Vector3 Transform::forward() const { return rotation() * math::Forward(); }

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = math::TRS(localPosition_, localRotation_, localScale_);
    // The local matrix applies first, then the parent's. For an unrotated parent at x = 10 with
    // scale 2, a child at local x = 3 lands at 10 + 2 * 3 = 16.
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// An inverse exists only while no scale up the chain is zero.
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
    // The 1 in w lets the translation column take part.
    return Vector3(localToWorldMatrix() * Vector4(p, 1.f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.f));
}
// Rotation only, so the length of d is kept, unlike in TransformVector.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
// Cutting to 3x3 drops the translation but keeps rotation and scale.
Vector3 Transform::TransformVector(const Vector3& v) const { return glm::mat3(localToWorldMatrix()) * v; }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return glm::inverse(glm::mat3(localToWorldMatrix())) * v;
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    // In Self space delta is turned but not scaled, so its length is in world units either way.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = math::Euler(eulerDegrees);
    // Multiplying q on the right turns about the object's own axes; on the left, as below, about
    // the world's.
    if (relativeTo == Space::Self)
        localRotation_ = glm::normalize(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = math::AngleAxis(degrees, axis);
    // Turns the offset from the point, then adds the point back. Half a turn about y around the
    // origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// Hierarchy ----------------------------------------------------------------------------------------

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& go = gameObject();
    if (!go.IsAlive() || parent == parent_) return;
    if (parent && !parent->gameObject().IsAlive()) {
        LogError(fmt::format("[Transform.SetParent] the new parent of \"{}\" is destroyed", go.name()));
        return;
    }
    // IsChildOf counts the transform itself, so parenting to itself is refused too. A cycle would
    // keep root() and the walks up parent_ from ending.
    if (parent && parent->IsChildOf(*this)) {
        LogError(fmt::format("[Transform.SetParent] \"{}\" cannot be parented under its own descendant \"{}\"",
                             go.name(), parent->gameObject().name()));
        return;
    }
    World* world = go.world_;
    const SceneId scene = go.scene();
    // Taken before the release, because ReleaseChild clears parent_ and the world pose would then
    // read as the local one.
    const Matrix4x4 worldMatrix = localToWorldMatrix();
    const Quaternion worldRotation = rotation();
    const bool wasActive = go.activeInHierarchy();
    std::unique_ptr<GameObject> owned = parent_ ? parent_->ReleaseChild(&go) : world->ReleaseRoot(go);
    if (!owned) {
        LogError(fmt::format("[Transform.SetParent] \"{}\" is in no tree", go.name()));
        return;
    }
    // Ownership passes on in both branches. An object without a scene id becomes a root of the
    // active scene.
    if (parent)
        parent->AdoptChild(std::move(owned));
    else
        world->AddRoot(std::move(owned), scene != 0 ? scene : world->activeScene());
    if (worldPositionStays) {
        // parent_ is the new parent by now. World x = 16 under an unrotated parent at x = 10 with
        // scale 2 becomes local x = 3. Without worldPositionStays the local values stay and the
        // object may jump in the world.
        const Matrix4x4 local = parent_ ? parent_->worldToLocalMatrix() * worldMatrix : worldMatrix;
        localPosition_ = Vector3(local[3]);
        // Built from the rotations rather than from the matrix, which has scale mixed in.
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
        localScale_ = ScaleOf(glm::mat3(local), localRotation_);
    }
    // Done last, so code reached by the activation calls finds the new parent and pose in place.
    const bool nowActive = go.activeInHierarchy();
    if (wasActive != nowActive) {
        if (nowActive)
            go.ActivateTree();
        else
            go.DeactivateTree();
    }
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        LogError(fmt::format("[Transform.GetChild] index {} out of range (\"{}\" has {} children)", index,
                             gameObject().name(), childCount()));
        return nullptr;
    }
    return &children_[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    const GameObject& go = gameObject();
    const std::vector<std::unique_ptr<GameObject>>* list =
        parent_ ? &parent_->children_ : go.world_->RootList(go.scene_);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &go) return static_cast<int>(i);
    // Also the answer when the object is in no list, so 0 does not prove that it comes first.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& go = gameObject();
    std::vector<std::unique_ptr<GameObject>>* list = parent_ ? &parent_->children_ : go.world_->RootList(go.scene_);
    if (!list || list->empty()) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == &go; });
    if (it == list->end()) return;
    const int last = static_cast<int>(list->size()) - 1;
    // index is the final place, counted after the removal. Moving A to 2 in A, B, C, D leaves B,
    // C, D and then B, C, A, D; index 3 inserts at the end.
    index = std::clamp(index, 0, last);
    // Moved out first, so that erase drops an empty pointer and not the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    list->insert(list->begin() + index, std::move(self));
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view nameOrPath) const {
    const Transform* current = this;
    std::size_t start = 0;
    while (true) {
        // For "arm/hand" the first pass takes "arm" and the second starts at 4 with "hand". Each
        // step looks at direct children only and keeps the first live match, without going back to
        // try a later child of the same name.
        const std::size_t slash = nameOrPath.find('/', start);
        const std::string_view segment =
            nameOrPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& child : current->children_) {
            if (child->IsAlive() && child->name() == segment) {
                next = &child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (auto& child : children_) {
        if (!child->IsAlive()) continue;
        if (child->name() == name) return &child->transform();
        // Depth first: a match deep under an early child wins over a later direct child. A child
        // that is not alive hides its whole subtree.
        if (Transform* found = child->transform().FindDeep(name)) return found;
    }
    return nullptr;
}

void Transform::DetachChildren() {
    // Collected first because SetParent erases from children_, which would break a loop over it.
    // Each one is tested again at its turn, since earlier moves may run activation code.
    std::vector<Ref<Transform>> kids;
    for (auto& child : children_)
        if (child->IsAlive()) kids.emplace_back(&child->transform());
    for (auto& k : kids)
        if (k) k->SetParent(nullptr, true);
}

std::unique_ptr<GameObject> Transform::ReleaseChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    children_.erase(it);
    // The caller now holds the only owner; dropping it destroys the object.
    owned->transform_->parent_ = nullptr;
    return owned;
}

void Transform::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    child->transform_->parent_ = this;
    // Only a root's scene_ is used to find its sibling list, so a child carries 0.
    child->scene_ = 0;
    // A negative index, or one at or past the end, appends.
    if (index < 0 || index >= childCount())
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
}

}  // namespace engine
