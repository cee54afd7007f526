/*
 * Mirrors a game world into Bullet for one step at a time and carries the results back. A step
 * groups colliders by body, builds or refreshes one Bullet object per body or lone collider, drops
 * the leftovers, pushes the bodies' state in, steps, pulls poses out, and then turns contact
 * manifolds into enter, stay and exit calls. Entries outlive the step and remember the last pose,
 * mass and parts, so a comparison shows what the game changed. Shapes must be synced before
 * bodies, because mass and inertia depend on the compound. Callbacks come last, when the backend's
 * own records are already up to date.
 */
#include "engine/physics/BulletPhysicsBackend.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// Bullet's constructor takes x, y, z, w while this one takes w first, so the order changes between
// the two directions.
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Contacts closer than this count as touching; Bullet keeps manifold points a little longer.
constexpr float kTouching = 1e-3f;

// Engines give drag as a per-second rate (v' = v / (1 + drag · dt) each step); Bullet damps by
// (1 - d)^dt. This d makes one step of dt the same.
btScalar DampingFor(float drag, float dt) {
    // Written as negations so that NaN, like zero and negative input, gives no damping.
    if (!(drag > 0) || !(dt > 0)) return 0;
    // With drag 1 and dt 0.02, d = 1 - 1.02^-50, about 0.63; Bullet's (1 - d)^0.02 is then 1/1.02,
    // the factor wanted for one step. The result depends on dt, so it is worked out again in each
    // SyncBody.
    const double d = 1.0 - std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
    return static_cast<btScalar>(std::clamp(d, 0.0, 1.0));
}

PhysicMaterialCombine CombineOf(int index) {
    // The index comes from an object's plain integer slot, so it is forced into 0..3 before the
    // cast.
    return static_cast<PhysicMaterialCombine>(std::clamp(index, 0, 3));
}
// Bullet calls this for a contact pair. The combine modes travel in the objects' user indices, 2
// for friction and 3 for bounce, and are written there by SyncShape; the two places must agree.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicMaterial::Combine(a->getFriction(), CombineOf(a->getUserIndex2()), b->getFriction(),
                                   CombineOf(b->getUserIndex2()));
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicMaterial::Combine(a->getRestitution(), CombineOf(a->getUserIndex3()), b->getRestitution(),
                                   CombineOf(b->getUserIndex3()));
}

// The tolerance is absolute near zero and relative for large values: an element of 0 may differ by
// 1e-6, one of 100 by about 1e-4. This keeps rounding in a moving body's relative matrices from
// rebuilding its shape.
bool NearlyEqual(const glm::dmat4& a, const glm::dmat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-6 * (1 + std::abs(a[c][r]))) return false;
    return true;
}

// Leaves scale out on purpose: multiplying a collider's full matrix by the inverse of this pose
// keeps scale and shear in the part, where the shape can absorb them, since a Bullet transform is
// rigid.
glm::dmat4 PoseMatrix(const Vector3& position, const Quaternion& rotation) {
    return glm::translate(glm::dmat4(1), glm::dvec3(position)) * glm::dmat4(glm::mat4_cast(glm::dquat(rotation)));
}

// One collider inside a Bullet object's compound shape.
struct Part {
    Ref<Collider> collider;
    // Also serves as a change mark: a box collider makes a new hull when its center or size
    // changes, so comparing pointers is enough to notice a resize.
    std::shared_ptr<const ConvexHull> hull;
    glm::dmat4 relative{1};  // collider's own coordinates to the Bullet object's frame
};

}  // namespace

// One Bullet object: a body with the colliders under it, or one static collider.
struct BulletEntry {
    Ref<Rigidbody> body;        // set for a body
    Ref<Collider> staticCollider;  // set for a static collider
    std::vector<Part> parts;
    // Bullet holds plain pointers from object to compound to child shapes. Members are destroyed
    // in reverse order, so this order releases the object first and the shapes last.
    std::vector<std::unique_ptr<btConvexShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> object;
    // The pose on which the transform and Bullet last agreed. A transform that differs from it at
    // the next step was moved by the game.
    Vector3 lastPosition{0, 0, 0};
    Quaternion lastRotation{1, 0, 0, 0};
    bool inWorld = false;
    bool kinematic = false;
    // The mass last given to Bullet. SyncBody works with 0 or at least 1e-7, so -1 matches neither
    // and forces mass and inertia to be set again.
    float appliedMass = -1;
    Vector3 velocityBefore{0, 0, 0};  // at the start of the step, for the contacts' relative velocity
    // Mark for the sweep in Simulate: cleared at the start, set when an entry is used, and entries
    // still unmarked are removed.
    bool seen = false;

    GameObject* owner() const {
        if (body) return &body->gameObject();
        if (staticCollider) return &staticCollider->gameObject();
        return nullptr;
    }
};

namespace {

// A box collider whose frame is only turned, moved and stretched along its own axes stays a
// Bullet box (exact extents, margin inside, four-point face contacts); anything else becomes the
// hull of its corners carried through the whole matrix, so shear is kept too.
std::unique_ptr<btConvexShape> MakeShape(const Part& part, btTransform& frame) {
    frame.setIdentity();
    if (const auto* box = dynamic_cast<const BoxCollider*>(part.collider.get())) {
        // The box's center is folded in here, so the translation column of m is the box's middle
        // in the Bullet object's frame.
        const glm::dmat4 m = part.relative * glm::translate(glm::dmat4(1), glm::dvec3(box->center));
        glm::dvec3 axes[3] = {glm::dvec3(m[0]), glm::dvec3(m[1]), glm::dvec3(m[2])};
        const glm::dvec3 stretch(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
        // Each dot product is compared with the product of the two lengths, which makes this a
        // limit of 1e-6 on the cosine between axes, whatever the scale.
        const bool square = std::abs(glm::dot(axes[0], axes[1])) <= 1e-6 * stretch.x * stretch.y &&
                            std::abs(glm::dot(axes[1], axes[2])) <= 1e-6 * stretch.y * stretch.z &&
                            std::abs(glm::dot(axes[0], axes[2])) <= 1e-6 * stretch.x * stretch.z;
        // A zero stretch would divide by zero below, so a flattened box takes the hull path
        // instead.
        if (square && stretch.x > 0 && stretch.y > 0 && stretch.z > 0) {
            for (int i = 0; i < 3; ++i) axes[i] /= stretch[i];
            // A negative triple product means a mirrored frame, which no rotation can express.
            // Turning one axis round makes it a proper rotation and leaves the box's solid as it
            // was.
            if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0) axes[0] = -axes[0];  // a box is its own mirror
            // Bullet reads the nine values row by row, while the axes are columns, hence x of all
            // three axes first.
            btMatrix3x3 basis(static_cast<btScalar>(axes[0].x), static_cast<btScalar>(axes[1].x),
                              static_cast<btScalar>(axes[2].x), static_cast<btScalar>(axes[0].y),
                              static_cast<btScalar>(axes[1].y), static_cast<btScalar>(axes[2].y),
                              static_cast<btScalar>(axes[0].z), static_cast<btScalar>(axes[1].z),
                              static_cast<btScalar>(axes[2].z));
            frame.setBasis(basis);
            frame.setOrigin(btVector3(static_cast<btScalar>(m[3].x), static_cast<btScalar>(m[3].y),
                                      static_cast<btScalar>(m[3].z)));
            // Bullet wants half extents. A size of 2 along an axis stretched by 3 gives 2 * 0.5 *
            // 3 = 3; the absolute value lets a negative size describe the same box.
            const glm::dvec3 half = glm::abs(glm::dvec3(box->size)) * 0.5 * stretch;
            return std::make_unique<btBoxShape>(btVector3(static_cast<btScalar>(half.x), static_cast<btScalar>(half.y),
                                                          static_cast<btScalar>(half.z)));
        }
    }
    auto shape = std::make_unique<btConvexHullShape>();
    // Starting from opposite infinities lets the first vertex set both bounds.
    glm::dvec3 lo(std::numeric_limits<double>::infinity()), hi(-std::numeric_limits<double>::infinity());
    for (const Vector3& v : part.hull->vertices()) {
        const glm::dvec3 p = glm::dvec3(part.relative * glm::dvec4(glm::dvec3(v), 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        // The false puts off the bounding box update, which is then done once after the loop
        // instead of per point.
        shape->addPoint(
            btVector3(static_cast<btScalar>(p.x), static_cast<btScalar>(p.y), static_cast<btScalar>(p.z)), false);
    }
    shape->recalcLocalAabb();
    // The margin pads the hull from outside: kept small against the solid.
    const glm::dvec3 extent = hi - lo;
    // Uses the thinnest side, so a long thin plate gets a margin fitting its thickness. A hull 4
    // units across at its thinnest would give 0.02 and is held to 0.01.
    shape->setMargin(static_cast<btScalar>(std::clamp(std::min({extent.x, extent.y, extent.z}) * 0.005, 1e-5, 0.01)));
    // Prepares the faces and edges that the separating-axis test enabled in Impl's constructor
    // works on. It needs the points to be complete.
    shape->initializePolyhedralFeatures();
    return shape;
}

}  // namespace

struct BulletPhysicsBackend::Impl {
    // The world keeps pointers to the members above it, so it has to be declared after them: it is
    // built last and torn down before them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    Impl() {
        // Face-to-face contacts between hulls (several points per manifold, so a hull lands flat).
        dynamics.getDispatchInfo().m_enableSatConvex = true;
        // Overlaps are pushed apart without feeding the push into the bodies' velocities, at any
        // depth (Bullet's default only does so past 4 cm, deeper than a whole cell): otherwise a
        // part that stops against another would drift back off it forever.
        dynamics.getSolverInfo().m_splitImpulse = 1;
        dynamics.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    }
    // Keyed by the identity of the body or static collider. Entries sit behind pointers so that
    // their addresses survive a rehash; Bullet's user pointers and the touching keys rely on that.
    std::unordered_map<const void*, std::unique_ptr<BulletEntry>> entries;

    struct PairKey {
        const void* a;
        const void* b;
        bool operator<(const PairKey& o) const { return std::tie(a, b) < std::tie(o.a, o.b); }
    };
    // The pairs that touched in the last step, keyed by their two entries in a fixed order.
    struct PairSides {
        // Kept from one step to the next so that an exit can name both sides. They are Refs, so an
        // owner destroyed meanwhile can be recognised.
        Ref<GameObject> ownerA, ownerB;
        Ref<Collider> colliderA, colliderB;
        Ref<Rigidbody> bodyA, bodyB;
    };
    std::map<PairKey, PairSides> touching;

    CalculateCombinedCallback previousFriction = nullptr;
    CalculateCombinedCallback previousRestitution = nullptr;

    ~Impl() {
        // The entries are declared after the world and so are destroyed before it; taking the
        // objects out first keeps the world from holding pointers to freed bodies.
        for (auto& [key, e] : entries) RemoveFromWorld(*e);
    }

    // The inWorld flag makes this and AddToWorld harmless to repeat, and lets this be called on an
    // entry that has no Bullet object yet.
    void RemoveFromWorld(BulletEntry& e) {
        if (e.inWorld) dynamics.removeRigidBody(e.object.get());
        e.inWorld = false;
    }

    void AddToWorld(BulletEntry& e) {
        if (!e.inWorld) dynamics.addRigidBody(e.object.get());
        e.inWorld = true;
    }

    // Rebuilds the compound when the colliders, their shapes or their places in the frame changed.
    void SyncShape(BulletEntry& e, std::vector<Part> parts) {
        // The comparison goes index by index, so a changed collider order also counts as a change.
        // That matters because contacts report a child index, which is looked up in parts.
        bool same = e.compound && parts.size() == e.parts.size();
        for (std::size_t i = 0; same && i < parts.size(); ++i)
            same = parts[i].collider == e.parts[i].collider && parts[i].hull == e.parts[i].hull &&
                   NearlyEqual(parts[i].relative, e.parts[i].relative);
        if (same) return;

        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        std::vector<std::unique_ptr<btConvexShape>> shapes;
        for (const Part& part : parts) {
            btTransform frame;
            std::unique_ptr<btConvexShape> shape = MakeShape(part, frame);
            // Children are added in the order of parts, so child i belongs to parts[i]; Simulate
            // depends on this to find the collider of a contact.
            compound->addChildShape(frame, shape.get());
            shapes.push_back(std::move(shape));
        }
        const bool wasInWorld = e.inWorld;
        // The object leaves the world before its shape is swapped, so that overlaps and contacts
        // cached for the old shape are discarded.
        RemoveFromWorld(e);
        if (!e.object) {
            // There is no motion state, so poses are read from and written to the object directly.
            // The mass of 0 holds for static colliders; SyncBody gives bodies theirs.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
            e.object = std::make_unique<btRigidBody>(info);
            e.object->setUserPointer(&e);
        } else {
            e.object->setCollisionShape(compound.get());
        }
        // The object already points at the new compound here, so the old compound and then its
        // child shapes can be released.
        e.compound = std::move(compound);
        e.shapes = std::move(shapes);
        e.parts = std::move(parts);
        e.appliedMass = -1;  // the inertia follows the shape
        if (wasInWorld) AddToWorld(e);

        // The surface of the first collider with a material stands for the whole object.
        std::shared_ptr<PhysicMaterial> material;
        for (const Part& part : e.parts)
            if (part.collider && part.collider->sharedMaterial) {
                material = part.collider->sharedMaterial;
                break;
            }
        static const PhysicMaterial kDefaultSurface;
        const PhysicMaterial& surface = material ? *material : kDefaultSurface;
        e.object->setFriction(surface.dynamicFriction);
        e.object->setRestitution(surface.bounciness);
        e.object->setUserIndex2(static_cast<int>(surface.frictionCombine));
        e.object->setUserIndex3(static_cast<int>(surface.bounceCombine));
    }

    // Moves the object without implying motion. Both transforms are set because Bullet derives a
    // kinematic object's velocity from the difference between them; setting just one would turn a
    // teleport into a very fast sweep.
    static void Place(BulletEntry& e, const Vector3& position, const Quaternion& rotation) {
        btTransform t(ToBt(rotation), ToBt(position));
        e.object->setWorldTransform(t);
        e.object->setInterpolationWorldTransform(t);
        e.lastPosition = position;
        e.lastRotation = rotation;
    }

    void SyncBody(BulletEntry& e, Rigidbody& body, const Vector3& gravity, float dt) {
        const bool kinematic = body.isKinematic;
        // Bullet takes mass 0 as immovable, which suits a kinematic body. For the others the floor
        // of 1e-7 keeps them movable and keeps the divisions by mass further down finite.
        const float mass = kinematic ? 0.f : std::max(body.mass, 1e-7f);
        if (kinematic != e.kinematic || mass != e.appliedMass) {
            // Bullet files static and kinematic objects in another broadphase group: re-add.
            RemoveFromWorld(e);
            btVector3 inertia(0, 0, 0);
            if (!kinematic) {
                if (e.compound->getNumChildShapes() > 0)
                    e.compound->calculateLocalInertia(mass, inertia);
                else
                    inertia = btVector3(mass, mass, mass) * btScalar(0.1);
            }
            e.object->setMassProps(mass, inertia);
            e.object->updateInertiaTensor();
            int flags = e.object->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
            if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e.object->setCollisionFlags(flags);
            // Forced, because the ordinary setter does not leave DISABLE_DEACTIVATION, and a body
            // that stops being kinematic must be able to sleep again.
            e.object->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            e.kinematic = kinematic;
            e.appliedMass = mass;
        }
        // Must come before the gravity below: adding a dynamic body gives it the world's gravity,
        // which would override useGravity being off.
        AddToWorld(e);

        // A pose the game set since the last step places the body there.
        const Vector3 position = body.transform().position();
        const Quaternion rotation = body.transform().rotation();
        if (position != e.lastPosition || rotation != e.lastRotation) Place(e, position, rotation);

        // Taken after the pose check, so a requested move wins over a pose set directly, and a
        // kinematic sweep starts from that pose.
        Rigidbody::Pending pending = body.TakePending();
        if (pending.movePosition || pending.moveRotation) {
            // A request for just a position keeps the current rotation, and the other way round.
            const Vector3 p = pending.movePosition.value_or(position);
            const Quaternion q = pending.moveRotation.value_or(rotation);
            if (kinematic) {
                // Only the target: Bullet derives the sweep's velocity from the step's motion.
                e.object->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
            } else {
                Place(e, p, q);
            }
        }

        e.object->setGravity(body.useGravity && !kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
        e.object->setDamping(DampingFor(body.drag, dt), DampingFor(body.angularDrag, dt));
        const RigidbodyConstraints c = body.constraints;
        // Gives the factor for one axis: 0 when frozen, 1 when free. Freezing position Y alone
        // yields a linear factor of (1, 0, 1).
        auto free = [&](RigidbodyConstraints flag) { return HasAll(c, flag) ? btScalar(0) : btScalar(1); };
        e.object->setLinearFactor({free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)});
        e.object->setAngularFactor({free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)});
        if (body.collisionDetectionMode != CollisionDetectionMode::Discrete && e.compound->getNumChildShapes() > 0) {
            btVector3 lo, hi;
            // Measured under the identity transform, so the extents are the body's own and do not
            // vary with its rotation.
            e.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 extent = hi - lo;
            const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
            // Bullet sweeps a body once its motion in a step exceeds the threshold. A thinnest
            // side of 0.2 gives a threshold of 0.1 and a swept sphere of radius 0.04, small enough
            // to stay inside the solid.
            e.object->setCcdMotionThreshold(smallest * btScalar(0.5));
            e.object->setCcdSweptSphereRadius(smallest * btScalar(0.2));
        } else {
            // A threshold of 0 switches the sweep off, also for a body that used it earlier.
            e.object->setCcdMotionThreshold(0);
        }

        if (!kinematic) {
            // Forces and accelerations act over dt, impulses and velocity changes at once. With
            // mass 2 and dt 0.02, a force of 10 adds 0.1 and an impulse of 4 adds 2.
            const Vector3 velocity = body.velocity() + (pending.force / mass + pending.acceleration) * dt +
                                     pending.impulse / mass + pending.velocityChange;
            // Bullet's factors hold back only what it integrates itself, not a velocity given.
            e.object->setLinearVelocity(ToBt(velocity) * e.object->getLinearFactor());
            e.object->setAngularVelocity(ToBt(body.angularVelocity()) * e.object->getAngularFactor());
            e.velocityBefore = velocity;
        } else {
            e.velocityBefore = body.velocity();
        }
        if (pending.sleep && !kinematic) e.object->setActivationState(ISLAND_SLEEPING);
        // Comes after the sleep request, so a body asked for both ends up awake.
        if (pending.wakeUp && !kinematic) e.object->activate(true);
    }

    void PullBody(BulletEntry& e, Rigidbody& body) {
        const btTransform& t = e.object->getWorldTransform();
        if (!e.kinematic) {
            body.transform().SetPosition(FromBt(t.getOrigin()));
            body.transform().SetRotation(glm::normalize(FromBt(t.getRotation())));
            body.SetSimulatedState(FromBt(e.object->getLinearVelocity()), FromBt(e.object->getAngularVelocity()),
                                   e.object->getActivationState() == ISLAND_SLEEPING);
        } else if (FromBt(t.getOrigin()) != e.lastPosition || FromBt(t.getRotation()) != e.lastRotation) {
            body.transform().SetPosition(FromBt(t.getOrigin()));
            body.transform().SetRotation(glm::normalize(FromBt(t.getRotation())));
        }
        // Read back from the transform instead of copied from Bullet, because the next step
        // compares against what the transform returns. Any rounding in storing the pose would
        // otherwise look like a move by the game.
        e.lastPosition = body.transform().position();
        e.lastRotation = body.transform().rotation();
    }
};

BulletPhysicsBackend::BulletPhysicsBackend() : impl_(std::make_unique<Impl>()) {
    // These callbacks are globals shared by all Bullet worlds in the process. The old ones are
    // saved here and restored by the destructor, so backends whose lifetimes overlap must be
    // destroyed in reverse order of creation.
    impl_->previousFriction = gCalculateCombinedFrictionCallback;
    impl_->previousRestitution = gCalculateCombinedRestitutionCallback;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

BulletPhysicsBackend::~BulletPhysicsBackend() {
    gCalculateCombinedFrictionCallback = impl_->previousFriction;
    gCalculateCombinedRestitutionCallback = impl_->previousRestitution;
}

int BulletPhysicsBackend::objectCount() const { return static_cast<int>(impl_->entries.size()); }

void BulletPhysicsBackend::Simulate(World& world, float dt) {
    // Also turns away NaN. Nothing changes in such a call: pending requests stay with their bodies
    // and no callbacks are raised.
    if (!(dt > 0)) return;
    Impl& impl = *impl_;
    impl.dynamics.setGravity(ToBt(gravity));

    // Who takes part this step, and which colliders belong to which body.
    const std::vector<Ref<Rigidbody>> bodies = Physics::ActiveBodies(world);
    std::unordered_map<const void*, std::vector<Ref<Collider>>> byBody;
    std::vector<Ref<Collider>> statics;
    for (const Ref<Collider>& c : Physics::ActiveColliders(world)) {
        if (c->isTrigger) continue;
        if (Ref<Rigidbody> owner = c->attachedRigidbody())
            byBody[owner.identity()].push_back(c);
        else
            statics.push_back(c);
    }

    for (auto& [key, e] : impl.entries) e->seen = false;
    // Finds or creates the entry for an identity and marks it as used. isSame tells whether a
    // found entry still belongs to the object asking for it.
    auto entryFor = [&](const void* key, auto isSame) -> BulletEntry& {
        auto it = impl.entries.find(key);
        // A stale entry whose object died and whose address was taken again is dropped first.
        if (it != impl.entries.end() && !isSame(*it->second)) {
            impl.RemoveFromWorld(*it->second);
            impl.entries.erase(it);
            it = impl.entries.end();
        }
        if (it == impl.entries.end()) it = impl.entries.emplace(key, std::make_unique<BulletEntry>()).first;
        it->second->seen = true;
        return *it->second;
    };

    for (const Ref<Rigidbody>& body : bodies) {
        BulletEntry& e = entryFor(body.identity(), [&](const BulletEntry& x) { return x.body && x.body == body; });
        const bool fresh = !e.object;
        e.body = body;
        // Brings world coordinates into the body's unscaled frame. For an unrotated body at x = 5
        // and a collider at x = 7, the part sits at x = 2.
        const glm::dmat4 toBody = glm::inverse(PoseMatrix(body->transform().position(), body->transform().rotation()));
        std::vector<Part> parts;
        // Colliders without a hull are skipped. A body left with no parts still gets an empty
        // compound, so it can move and fall.
        for (const Ref<Collider>& c : byBody[body.identity()])
            if (auto hull = c->LocalHull())
                parts.push_back({c, hull, toBody * glm::dmat4(c->transform().localToWorldMatrix())});
        impl.SyncShape(e, std::move(parts));
        // A new object is placed explicitly, so that it starts at its transform's pose with no
        // motion implied from the origin.
        if (fresh) Impl::Place(e, body->transform().position(), body->transform().rotation());
    }
    for (const Ref<Collider>& c : statics) {
        BulletEntry& e = entryFor(c.identity(), [&](const BulletEntry& x) { return x.staticCollider && x.staticCollider == c; });
        const bool fresh = !e.object;
        e.staticCollider = c;
        const Vector3 position = c->transform().position();
        const Quaternion rotation = c->transform().rotation();
        auto hull = c->LocalHull();
        if (!hull) {
            e.seen = false;  // nothing to collide with: dropped below
            continue;
        }
        // Taking the collider's own pose out leaves its scale and shear in the part. Moving or
        // turning a static collider therefore needs a new placement, not a new shape.
        impl.SyncShape(e, {{c, hull, glm::inverse(PoseMatrix(position, rotation)) *
                                         glm::dmat4(c->transform().localToWorldMatrix())}});
        if (fresh || position != e.lastPosition || rotation != e.lastRotation) Impl::Place(e, position, rotation);
        impl.AddToWorld(e);
    }
    // Removes what was not marked this time: objects destroyed, deactivated, turned into triggers
    // or left without a hull.
    for (auto it = impl.entries.begin(); it != impl.entries.end();) {
        if (it->second->seen) {
            ++it;
            continue;
        }
        impl.RemoveFromWorld(*it->second);
        it = impl.entries.erase(it);
    }

    // The first loop made an entry for each of these bodies and marked it, so at() finds it.
    for (const Ref<Rigidbody>& body : bodies) impl.SyncBody(*impl.entries.at(body.identity()), *body, gravity, dt);

    // Zero substeps tells Bullet to take a single step of exactly dt, instead of cutting time into
    // fixed steps and interpolating.
    impl.dynamics.stepSimulation(dt, 0);
    // Bullet finds contacts before it moves the bodies; finding them again after the move reports
    // a contact in the step in which it began, with the velocity that brought it about.
    impl.dynamics.performDiscreteCollisionDetection();

    for (const Ref<Rigidbody>& body : bodies)
        if (body) impl.PullBody(*impl.entries.at(body.identity()), *body);

    // Contacts: which pairs touch now, compared with the last step.
    struct Touch {
        BulletEntry* a;
        BulletEntry* b;
        Collision forA, forB;
    };
    std::map<Impl::PairKey, Touch> now;
    const int manifolds = impl.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = impl.dispatcher.getManifoldByIndexInternal(i);
        auto* ea = static_cast<BulletEntry*>(m->getBody0()->getUserPointer());
        auto* eb = static_cast<BulletEntry*>(m->getBody1()->getUserPointer());
        if (!ea || !eb || ea == eb) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Distance is positive for a gap and negative for an overlap, so deep contacts pass.
            if (p.getDistance() > kTouching) continue;
            // One record per pair, kept in a fixed order so the same pair always has one key.
            BulletEntry* first = ea;
            BulletEntry* second = eb;
            int indexFirst = p.m_index0, indexSecond = p.m_index1;
            // Bullet's normal points from body 1 towards body 0, which is towards first as long as
            // the two are not swapped.
            Vector3 normalToFirst = FromBt(p.m_normalWorldOnB);
            // Swapping the entries means swapping the child indices and turning the normal too, or
            // contacts would name the wrong collider and point the wrong way.
            if (std::less<const void*>()(eb, ea)) {
                std::swap(first, second);
                std::swap(indexFirst, indexSecond);
                normalToFirst = -normalToFirst;
            }
            // A pair may have several contact points, or several manifolds; they gather in one
            // record, and added is true just for the first point.
            auto [it, added] = now.try_emplace(Impl::PairKey{first, second});
            Touch& t = it->second;
            if (added) {
                t.a = first;
                t.b = second;
            }
            auto colliderOf = [](BulletEntry* e, int index) -> Ref<Collider> {
                if (index >= 0 && index < static_cast<int>(e->parts.size())) return e->parts[index].collider;
                // An index outside the parts falls back to the first collider, and an entry
                // without parts gives an empty Ref.
                return e->parts.empty() ? Ref<Collider>() : e->parts.front().collider;
            };
            const Ref<Collider> ca = colliderOf(first, indexFirst), cb = colliderOf(second, indexSecond);
            const Vector3 point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
            t.forA.contacts.push_back({point, normalToFirst, p.getDistance(), ca, cb});
            t.forB.contacts.push_back({point, -normalToFirst, p.getDistance(), cb, ca});
            // Sums over the pair's points with opposite signs: points of 3 and 2 along the same
            // normal give A 5 along it and B 5 against it.
            t.forA.impulse += normalToFirst * p.getAppliedImpulse();
            t.forB.impulse -= normalToFirst * p.getAppliedImpulse();
            if (added) {
                // Each side is told of the other's collider, taken from the first touching point;
                // the contacts list holds the colliders of the individual points.
                t.forA.collider = cb;
                t.forB.collider = ca;
            }
        }
    }

    enum class Phase { Enter, Stay, Exit };
    struct Delivery {
        Ref<GameObject> target;
        Collision collision;
        Phase phase;
    };
    // Calls are collected first and made at the end, so handlers that change the world cannot
    // disturb the maps being walked.
    std::vector<Delivery> deliveries;
    std::map<Impl::PairKey, Impl::PairSides> touchingNow;
    for (auto& [key, t] : now) {
        t.forA.rigidbody = t.b->body;
        t.forB.rigidbody = t.a->body;
        // The other side's velocity minus one's own, from before the step, since the solver has
        // already changed the current ones. If B fell at (0, -3, 0) onto a resting A, A receives
        // (0, -3, 0) and B the opposite.
        t.forA.relativeVelocity = t.b->velocityBefore - t.a->velocityBefore;
        t.forB.relativeVelocity = -t.forA.relativeVelocity;
        // The colliders look crossed because forB names A's collider and forA names B's. This has
        // to be filled before the collisions are moved into the deliveries.
        Impl::PairSides sides{t.a->owner(), t.b->owner(), t.forB.collider, t.forA.collider, t.a->body, t.b->body};
        // Entries live at addresses that can be reused, so the pair must also be the same owners.
        auto before = impl.touching.find(key);
        const bool wasTouching = before != impl.touching.end() && before->second.ownerA == sides.ownerA &&
                                 before->second.ownerB == sides.ownerB;
        const Phase phase = wasTouching ? Phase::Stay : Phase::Enter;
        deliveries.push_back({sides.ownerA, std::move(t.forA), phase});
        deliveries.push_back({sides.ownerB, std::move(t.forB), phase});
        touchingNow.emplace(key, std::move(sides));
    }
    // Pairs from the last step that are no longer found get an exit. It carries the other side's
    // collider and body but no contacts, as there are none left.
    for (auto& [key, sides] : impl.touching) {
        if (!sides.ownerA || !sides.ownerB) continue;  // a side that is gone hears nothing more
        auto still = touchingNow.find(key);
        if (still != touchingNow.end() && still->second.ownerA == sides.ownerA && still->second.ownerB == sides.ownerB)
            continue;
        Collision forA, forB;
        forA.collider = sides.colliderB;
        forA.rigidbody = sides.bodyB;
        forB.collider = sides.colliderA;
        forB.rigidbody = sides.bodyA;
        deliveries.push_back({sides.ownerA, std::move(forA), Phase::Exit});
        deliveries.push_back({sides.ownerB, std::move(forB), Phase::Exit});
    }
    // Replaced before any handler runs, so the record for the next step is complete whatever the
    // handlers do.
    impl.touching = std::move(touchingNow);

    // Handlers may destroy anything, so each call first checks its target is still there.
    for (const Delivery& d : deliveries) {
        if (!d.target) continue;
        // The handlers are copied into Refs first, because a callback may add or remove components
        // on the target while the list is being walked.
        std::vector<Ref<Component>> handlers;
        for (const auto& c : d.target->components())
            if (c->IsAlive() && dynamic_cast<ICollisionHandler*>(c.get())) handlers.emplace_back(c.get());
        for (const Ref<Component>& c : handlers) {
            // An earlier handler in this list may have destroyed this one.
            if (!c) continue;
            auto* handler = dynamic_cast<ICollisionHandler*>(c.get());
            switch (d.phase) {
                case Phase::Enter: handler->OnCollisionEnter(d.collision); break;
                case Phase::Stay: handler->OnCollisionStay(d.collision); break;
                case Phase::Exit: handler->OnCollisionExit(d.collision); break;
            }
        }
    }
}

}  // namespace engine
