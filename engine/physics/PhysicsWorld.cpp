#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Binding.h"

namespace engine {

namespace {

using Mode = Collider::Role;
constexpr Mode kNone = Mode::None, kStatic = Mode::Static, kTrigger = Mode::Trigger, kCompound = Mode::BodyPart;

// Destroyed from the destroy call on, also as a child of a destroyed object.
bool doomed(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent_object())
    if (p->pending_destroy()) return true;
  return false;
}

bool is_under(const GameObject& o, const GameObject& root) {
  for (const GameObject* p = &o; p; p = p->parent_object())
    if (p == &root) return true;
  return false;
}

bool same_pose(Vec3 a, Quat ar, Vec3 b, Quat br) {
  return a == b && ar.w == br.w && ar.x == br.x && ar.y == br.y && ar.z == br.z;
}

Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Changes whenever the transform of the object or of one of its parents changes
// (each count only grows), as long as its parents stay the same.
uint64_t chain_stamp(const GameObject& object) {
  uint64_t sum = 0;
  for (const GameObject* o = &object; o; o = o->parent_object()) sum += o->transform().change_count();
  return sum;
}

// What a Bullet object of ours is, kept in its user index; its user pointer is the component.
enum ObjectKind : int {
  kBodyObject = 0x5D01,     // a RigidBody's btRigidBody
  kStaticObject = 0x5D02,   // a static collider
  kFixedTrigger = 0x5D03,   // a trigger with no body above it
  kMovingTrigger = 0x5D04,  // a trigger that follows a body
};

bool is_trigger_object(const btCollisionObject* o) {
  return o->getUserIndex() == kFixedTrigger || o->getUserIndex() == kMovingTrigger;
}

using PoseKey = std::array<float, 12>;
PoseKey pose_key(const btTransform& t) {
  const btMatrix3x3& m = t.getBasis();
  const btVector3& o = t.getOrigin();
  return {m[0].x(), m[0].y(), m[0].z(), m[1].x(), m[1].y(), m[1].z(),
          m[2].x(), m[2].y(), m[2].z(), o.x(), o.y(), o.z()};
}

// Trigger pairs sit in the pair cache, so that each trigger knows what is near it,
// but the step computes no contacts for them: their overlaps are tested after it.
// (A near callback, not needsCollision: Bullet's box-box test asks needsCollision
// too, also for the overlap tests themselves.)
void step_near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (is_trigger_object(a) || is_trigger_object(b)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The usual group and mask test, except for triggers: they keep a mask of 0 (rays
// and contact tests pass through them) and pair with any object of ours that could
// make a trigger pair with them, that is when one of the two moves with a body.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!is_trigger_object(a) && !is_trigger_object(b))
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    auto ours = [](const btCollisionObject* o) {
      int k = o->getUserIndex();
      return k == kBodyObject || k == kStaticObject || k == kFixedTrigger || k == kMovingTrigger;
    };
    auto moves = [](const btCollisionObject* o) {
      return o->getUserIndex() == kBodyObject || o->getUserIndex() == kMovingTrigger;
    };
    return ours(a) && ours(b) && (moves(a) || moves(b));
  }
};

}  // namespace

PhysicsWorld::PhysicsWorld() {
  pair_filter_ = std::make_unique<PairFilter>();
  ghost_pairs_ = std::make_unique<btGhostPairCallback>();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  dispatcher_->setNearCallback(step_near_callback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pair_filter_.get());
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_pairs_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(to_bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive this world: take their Bullet objects out and forget them.
  for (Collider* c : colliders_) {
    detach(*c);
    c->physics_ = nullptr;
    c->serial_ = 0;
  }
  for (RigidBody* rb : bodies_) {
    remove_body_from_world(*rb);
    rb->physics_ = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  if (engine_) {
    engine_->remove_system(this);
    if (engine_->service<PhysicsWorld>() == this) engine_->set_service<PhysicsWorld>(nullptr);
  }
}

void PhysicsWorld::install(Engine& engine) {
  if (engine_ == &engine) return;
  if (engine_) {
    log_error("PhysicsWorld.install: this world already runs in another engine");
    return;
  }
  if (auto* other = engine.service<PhysicsWorld>(); other && other != this) {
    log_error("PhysicsWorld.install: the engine already has a PhysicsWorld");
    return;
  }
  engine_ = &engine;
  engine.set_service<PhysicsWorld>(this);
  engine.add_system(this);
  register_physics_types(engine.types());
  // Bodies before colliders, so that nothing becomes static for one step by mistake.
  std::vector<Collider*> colliders;
  for (GameObject* o : engine.world().objects_in_order()) {
    if (!o->active_in_hierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()))
        add_body(*rb);
      else if (auto* col = dynamic_cast<Collider*>(c.get()))
        colliders.push_back(col);
    }
  }
  for (Collider* c : colliders) add_collider(*c);
}

void PhysicsWorld::set_gravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(to_bt(g));
  for (RigidBody* rb : bodies_) {
    apply_gravity(*rb);
    rb->body_->activate(true);
  }
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsWorld::add_collider(Collider& c) {
  if (c.physics_ == this) return;
  if (c.physics_) c.physics_->remove_collider(c);
  c.physics_ = this;
  c.serial_ = next_serial_++;
  c.mode_ = kNone;
  c.body_ = nullptr;
  c.sync_valid_ = false;
  colliders_.push_back(&c);
  by_serial_[c.serial_] = &c;
  // It goes into Bullet at the next sync, once every component of the object is enabled.
}

void PhysicsWorld::remove_collider(Collider& c) {
  if (c.physics_ != this) return;
  detach(c);
  std::erase(colliders_, &c);
  by_serial_.erase(c.serial_);
  uint64_t s = c.serial_;
  std::erase_if(pairs_, [s](const PairKey& p) { return p.first == s || p.second == s; });
  c.physics_ = nullptr;
  c.serial_ = 0;
}

void PhysicsWorld::add_body(RigidBody& rb) {
  if (rb.physics_ == this) return;
  for (RigidBody* other : bodies_)
    if (&other->game_object() == &rb.game_object()) {
      log_once(LogLevel::Warn, "rigidbody-twice",
               "RigidBody: " + rb.game_object().name() + " has a RigidBody already; the second one is ignored");
      return;
    }
  rb.physics_ = this;
  bodies_.push_back(&rb);
  ++bodies_version_;
  Transform& t = rb.transform();
  btTransform tr = to_bt(t.position(), t.rotation());
  btRigidBody* b = rb.body_.get();
  b->setUserIndex(kBodyObject);
  b->setWorldTransform(tr);
  b->setInterpolationWorldTransform(tr);
  rb.synced_pose_ = pose_key(tr);
  rb.applied_kinematic_ = !rb.is_kinematic_;  // forces the flags to be set up
  apply_body_settings(rb);
  rb.shape_dirty_ = true;
  add_body_to_world(rb);
  rb.written_change_count_ = t.change_count();
}

void PhysicsWorld::remove_body(RigidBody& rb) {
  if (rb.physics_ != this) return;
  for (Collider* c : colliders_)
    if (c->body_ == &rb) detach(*c);  // they find their new place at the next sync
  remove_body_from_world(rb);
  std::erase(bodies_, &rb);
  ++bodies_version_;
  rb.physics_ = nullptr;
}

void PhysicsWorld::add_body_to_world(RigidBody& rb) {
  if (rb.in_world_) return;
  world_->addRigidBody(rb.body_.get());
  rb.in_world_ = true;
  rb.moved_ = ++epoch_;
  apply_gravity(rb);  // addRigidBody sets the world's gravity on its own
  rb.body_->activate(true);
}

void PhysicsWorld::remove_body_from_world(RigidBody& rb) {
  if (!rb.in_world_) return;
  wake_touching(rb.body_.get());
  world_->removeRigidBody(rb.body_.get());
  rb.in_world_ = false;
}

// Brings the Bullet body in line with the component's fields.
void PhysicsWorld::apply_body_settings(RigidBody& rb) {
  btRigidBody* b = rb.body_.get();
  if (rb.is_kinematic_ != rb.applied_kinematic_) {
    bool was_in = rb.in_world_;
    // Re-adding picks the collision groups of the new kind of body.
    if (was_in) {
      world_->removeRigidBody(b);
      rb.in_world_ = false;
    }
    int flags = b->getCollisionFlags();
    if (rb.is_kinematic_) {
      b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      b->forceActivationState(ACTIVE_TAG);
      b->setDeactivationTime(0);
      // Back to the simulation at rest, where game code last put it.
      Transform& t = rb.transform();
      btTransform tr = to_bt(t.position(), t.rotation());
      b->setWorldTransform(tr);
      b->setInterpolationWorldTransform(tr);
      rb.written_change_count_ = t.change_count();
      rb.synced_pose_ = pose_key(tr);
    }
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
    rb.applied_kinematic_ = rb.is_kinematic_;
    apply_mass(rb);
    if (was_in) add_body_to_world(rb);
  }
  if (rb.mass_ != rb.applied_mass_) apply_mass(rb);
  if (rb.use_gravity_ != rb.applied_gravity_) apply_gravity(rb);
}

void PhysicsWorld::apply_mass(RigidBody& rb) {
  btRigidBody* b = rb.body_.get();
  if (rb.is_kinematic_) {
    b->setMassProps(0, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; a kinematic body is moved, not static.
    b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  } else {
    float m = rb.mass_;
    if (!(m > 0)) {
      log_once(LogLevel::Error, "rigidbody-mass",
               "RigidBody: mass must be above 0 (" + rb.game_object().name() + "); using 0.001");
      m = 0.001f;
    }
    btVector3 inertia(0, 0, 0);
    if (rb.compound_->getNumChildShapes() > 0)
      rb.compound_->calculateLocalInertia(m, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * m);  // a shapeless body turns like a small ball
    b->setMassProps(m, inertia);
  }
  b->updateInertiaTensor();
  rb.applied_mass_ = rb.mass_;
  apply_gravity(rb);
}

void PhysicsWorld::apply_gravity(RigidBody& rb) {
  btRigidBody* b = rb.body_.get();
  int flags = b->getFlags();
  if (rb.use_gravity_) {
    b->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(to_bt(gravity_));
  } else {
    b->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
  rb.applied_gravity_ = rb.use_gravity_;
}

// ---------------------------------------------------------------------------
// Scene to Bullet

RigidBody* PhysicsWorld::find_body(const Collider& c) const {
  for (GameObject* o = &c.game_object(); o; o = o->parent_object())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->physics_ == this) return rb;
  return nullptr;
}

void PhysicsWorld::sync_from_scene() {
  for (RigidBody* rb : bodies_) {
    apply_body_settings(*rb);
    btRigidBody* b = rb->body_.get();
    Transform& t = rb->transform();
    if (rb->is_kinematic_) {
      // Only the world transform: Bullet derives the kinematic velocity from the move.
      btTransform tr = to_bt(t.position(), t.rotation());
      PoseKey k = pose_key(tr);
      if (k != pose_key(b->getWorldTransform())) {
        b->setWorldTransform(tr);
        rb->moved_ = ++epoch_;
      }
      rb->synced_pose_ = k;
    } else if (t.change_count() != rb->written_change_count_) {
      btTransform tr = to_bt(t.position(), t.rotation());
      b->setWorldTransform(tr);
      b->setInterpolationWorldTransform(tr);
      b->activate(true);
      rb->written_change_count_ = t.change_count();
      rb->synced_pose_ = pose_key(tr);
      rb->moved_ = ++epoch_;
    }
  }
  for (Collider* c : colliders_) sync_collider(*c);
  for (RigidBody* rb : bodies_) {
    if (!rb->shape_dirty_) continue;
    if (auto* proxy = rb->body_->getBroadphaseHandle())
      broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    apply_mass(*rb);
    rb->body_->activate(true);
    rb->shape_dirty_ = false;
    rb->moved_ = ++epoch_;
  }
}

void PhysicsWorld::sync_collider(Collider& c) {
  // Unchanged since the last sync: same bodies and parents, same transforms up the
  // chain, same fields. Then its place in Bullet is still right.
  GameObject& obj = c.game_object();
  const uint64_t topology = obj.world().hierarchy_version() + bodies_version_;
  const uint64_t chain = chain_stamp(obj);
  if (c.sync_valid_ && c.synced_topology_ == topology && c.synced_chain_ == chain &&
      c.synced_trigger_ == c.is_trigger && c.synced_center_ == c.center &&
      c.shape_dimensions(c.synced_scale_) == c.dims_)
    return;

  RigidBody* body = find_body(c);
  Mode want = c.is_trigger ? kTrigger : (body ? kCompound : kStatic);
  Transform& t = c.transform();
  Vec3 scale = t.lossy_scale();
  Vec3 dims = c.shape_dimensions(scale);
  if (!c.shape_ || !(dims == c.dims_)) {
    detach(c);
    c.shape_ = c.create_shape(dims);
    c.dims_ = dims;
  }
  if (c.mode_ != want || c.body_ != body) {
    detach(c);
    attach(c, want, body);
  }
  c.sync_valid_ = true;
  c.synced_topology_ = topology;
  c.synced_chain_ = chain;
  c.synced_trigger_ = c.is_trigger;
  c.synced_center_ = c.center;
  c.synced_scale_ = scale;
  if (want != kCompound) {
    place_standalone(c);
    return;
  }
  // The pose in the body's frame, from the local transforms up to the body's object:
  // exact, so that an unchanged hierarchy never looks changed.
  GameObject& root = body->game_object();
  Vec3 p = c.center;
  Quat r{};
  for (GameObject* o = &c.game_object(); o && o != &root; o = o->parent_object()) {
    Transform& ot = o->transform();
    p = ot.local_position() + ot.local_rotation() * mul(ot.local_scale(), p);
    r = ot.local_rotation() * r;
  }
  p = mul(root.transform().lossy_scale(), p);
  if (c.pose_valid_ && same_pose(p, r, c.pose_position_, c.pose_rotation_)) return;
  btCompoundShape* compound = body->compound_.get();
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (compound->getChildShape(i) == c.shape_.get()) {
      compound->updateChildTransform(i, to_bt(p, r.normalized()), true);
      break;
    }
  c.pose_position_ = p;
  c.pose_rotation_ = r;
  c.pose_valid_ = true;
  body->shape_dirty_ = true;
}

void PhysicsWorld::place_standalone(Collider& c) {
  if (!c.object_) return;
  Transform& t = c.transform();
  Vec3 p = t.transform_point(c.center);
  Quat r = t.rotation();
  if (c.pose_valid_ && same_pose(p, r, c.pose_position_, c.pose_rotation_)) return;
  c.object_->setWorldTransform(to_bt(p, r));
  c.pose_position_ = p;
  c.pose_rotation_ = r;
  c.pose_valid_ = true;
  c.moved_ = ++epoch_;
  if (c.object_->getBroadphaseHandle()) {
    world_->updateSingleAabb(c.object_.get());  // pairs at the new place at once
    if (c.mode_ == kStatic) wake_touching(c.object_.get());
  }
}

void PhysicsWorld::attach(Collider& c, Mode mode, RigidBody* body) {
  c.mode_ = mode;
  c.body_ = body;
  c.pose_valid_ = false;
  c.moved_ = ++epoch_;
  shape_owner_[c.shape_.get()] = &c;
  if (mode == kCompound) {
    body->compound_->addChildShape(btTransform::getIdentity(), c.shape_.get());
    body->shape_dirty_ = true;
    return;
  }
  if (mode == kTrigger) {
    // A ghost keeps the list of objects near it, from the pair cache (see PairFilter).
    c.object_ = std::make_unique<btGhostObject>();
    c.object_->setUserIndex(body ? kMovingTrigger : kFixedTrigger);
  } else {
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setUserIndex(kStaticObject);
  }
  c.object_->setCollisionShape(c.shape_.get());
  c.object_->setUserPointer(&c);
  place_standalone(c);
  if (mode == kTrigger) {
    // Collision-only: no contacts in the simulation; overlaps are tested after each step.
    c.object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    world_->addCollisionObject(c.object_.get(), btBroadphaseProxy::SensorTrigger, 0);
  } else {
    c.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_->addCollisionObject(c.object_.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Asleep, as Bullet keeps its static bodies: a body resting on it costs nothing
    // until either is woken.
    c.object_->setActivationState(ISLAND_SLEEPING);
    wake_touching(c.object_.get());
  }
}

void PhysicsWorld::detach(Collider& c) {
  c.sync_valid_ = false;
  if (c.mode_ == kNone) return;
  if (c.mode_ == kCompound) {
    RigidBody* body = c.body_;
    if (auto* proxy = body->body_->getBroadphaseHandle())
      broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    body->compound_->removeChildShape(c.shape_.get());
    body->shape_dirty_ = true;
    body->body_->activate(true);
  } else if (c.object_) {
    if (c.mode_ == kStatic) wake_touching(c.object_.get());
    world_->removeCollisionObject(c.object_.get());
    c.object_.reset();
  }
  shape_owner_.erase(c.shape_.get());
  c.touching_.clear();
  c.mode_ = kNone;
  c.body_ = nullptr;
  c.pose_valid_ = false;
}

// Bullet does not wake sleeping bodies when what they rest on moves or goes away.
void PhysicsWorld::wake_touching(btCollisionObject* object) {
  if (!object->getBroadphaseHandle()) return;
  struct Waker : btBroadphaseAabbCallback {
    btCollisionObject* self;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o != self)
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } waker;
  waker.self = object;
  btVector3 lo, hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  btVector3 slack(0.05f, 0.05f, 0.05f);
  broadphase_->aabbTest(lo - slack, hi + slack, waker);
}

// ---------------------------------------------------------------------------
// Stepping

void PhysicsWorld::fixed_steps(Engine& engine) {
  if (&engine != engine_) return;
  double dt = engine.time().delta_time;
  if (!(dt > 0)) return;  // paused: no steps, no trigger events
  accumulator_ += dt;
  int steps = 0;
  while (accumulator_ >= kStep - 1e-9) {
    if (steps == max_steps_per_frame_) {
      log_once(LogLevel::Debug, "physics-catch-up", "physics: frame too long, dropping the rest of its time");
      accumulator_ = 0;
      break;
    }
    accumulator_ -= kStep;
    ++steps;
    engine.run_fixed_updates();

    auto t0 = std::chrono::steady_clock::now();
    sync_from_scene();
    world_->stepSimulation(static_cast<btScalar>(kStep), 0, static_cast<btScalar>(kStep));
    after_step();
    std::vector<TriggerEvent> events = collect_overlaps();
    step_time_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++step_count_;

    for (const TriggerEvent& e : events) dispatch(e);
  }
}

void PhysicsWorld::after_step() {
  const float dt = static_cast<float>(kStep);
  for (RigidBody* rb : bodies_) {
    if (!rb->in_world_ || rb->is_kinematic_) continue;
    btRigidBody* b = rb->body_.get();
    if (rb->drag_ > 0) b->setLinearVelocity(b->getLinearVelocity() / (1 + rb->drag_ * dt));
    if (rb->angular_drag_ > 0) b->setAngularVelocity(b->getAngularVelocity() / (1 + rb->angular_drag_ * dt));
    const btTransform& tr = b->getWorldTransform();
    PoseKey k = pose_key(tr);
    Transform& t = rb->transform();
    if (k == rb->synced_pose_ && t.change_count() == rb->written_change_count_) continue;  // at rest
    t.set_position(from_bt(tr.getOrigin()));
    t.set_rotation(from_bt(tr.getRotation()));
    rb->written_change_count_ = t.change_count();
    rb->synced_pose_ = k;
    rb->moved_ = ++epoch_;
    world_->updateSingleAabb(b);  // its overlaps are tested at the new pose
  }
}

// ---------------------------------------------------------------------------
// Triggers

Collider* PhysicsWorld::registered(uint64_t serial) const {
  auto it = by_serial_.find(serial);
  return it == by_serial_.end() ? nullptr : it->second;
}

Collider* PhysicsWorld::owner_of(const btCollisionShape* shape) const {
  auto it = shape_owner_.find(shape);
  return it == shape_owner_.end() ? nullptr : it->second;
}

bool PhysicsWorld::qualifies(const Collider& trigger, const Collider& other) const {
  if (&trigger == &other || other.physics_ != this || other.mode_ == kNone) return false;
  if (&trigger.game_object() == &other.game_object()) return false;
  if (trigger.body_ && trigger.body_ == other.body_) return false;  // parts of one body
  if (!trigger.body_ && !other.body_) return false;                 // nothing moves
  return !doomed(other.game_object());
}

uint64_t PhysicsWorld::moved_epoch(const btCollisionObject* o) const {
  switch (o->getUserIndex()) {
    case kBodyObject:
      return static_cast<const RigidBody*>(o->getUserPointer())->moved_;
    case kStaticObject:
    case kFixedTrigger:
    case kMovingTrigger:
      return static_cast<const Collider*>(o->getUserPointer())->moved_;
    default:
      return UINT64_MAX;  // not ours: never trusted
  }
}

// The colliders near `trigger` (its ghost's pairs) that touch it at the current
// poses, into now_. A pair whose two sides have not moved since its last test
// keeps that test's result.
void PhysicsWorld::test_overlaps(Collider& trigger) {
  auto* ghost = static_cast<btGhostObject*>(trigger.object_.get());
  auto& cache = trigger.touching_;
  const int near_count = ghost->getNumOverlappingObjects();
  if (near_count == 0 && cache.empty()) return;

  struct Touches : btCollisionWorld::ContactResultCallback {
    std::vector<std::pair<const btCollisionShape*, const btCollisionShape*>> found;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }  // triggers have mask 0
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      if (cp.getDistance() <= 0) found.emplace_back(a->getCollisionShape(), b->getCollisionShape());
      return 0;
    }
  };

  for (auto& e : cache) e.seen = false;
  for (int j = 0; j < near_count; ++j) {
    btCollisionObject* other = ghost->getOverlappingObject(j);
    auto it = std::find_if(cache.begin(), cache.end(), [&](const Collider::Touching& e) { return e.other == other; });
    if (it == cache.end()) {
      cache.push_back({other, 0, {}, false});
      it = cache.end() - 1;
    }
    Collider::Touching& e = *it;
    e.seen = true;
    if (e.tested == 0 || e.tested < std::max(trigger.moved_, moved_epoch(other))) {
      Touches touches;
      world_->contactPairTest(ghost, other, touches);
      e.touched.clear();
      for (auto [sa, sb] : touches.found) {
        Collider* a = owner_of(sa);
        Collider* b = owner_of(sb);
        Collider* side = a == &trigger ? b : (b == &trigger ? a : nullptr);
        if (side) e.touched.push_back(side->serial_);
      }
      e.tested = epoch_;
    }
    for (uint64_t serial : e.touched)
      if (Collider* c = registered(serial); c && qualifies(trigger, *c)) now_.push_back(std::minmax(trigger.serial_, serial));
  }
  std::erase_if(cache, [](const Collider::Touching& e) { return !e.seen; });
}

std::vector<PhysicsWorld::TriggerEvent> PhysicsWorld::collect_overlaps() {
  // Triggers that follow bodies take the poses just written back, then the tests see them.
  for (Collider* c : colliders_) {
    if (c->mode_ != kTrigger || !c->body_) continue;
    uint64_t chain = chain_stamp(c->game_object());
    if (c->sync_valid_ && chain == c->synced_chain_) continue;  // its body did not move
    place_standalone(*c);
    c->synced_chain_ = chain;
  }

  now_.clear();
  for (Collider* c : colliders_)
    if (c->mode_ == kTrigger && !doomed(c->game_object())) test_overlaps(*c);
  std::sort(now_.begin(), now_.end());
  now_.erase(std::unique(now_.begin(), now_.end()), now_.end());

  std::vector<TriggerEvent> events;
  for (const PairKey& p : pairs_) {
    if (std::binary_search(now_.begin(), now_.end(), p)) continue;
    Collider* a = registered(p.first);
    Collider* b = registered(p.second);
    // A side being destroyed leaves without a word.
    if (a && b && !doomed(a->game_object()) && !doomed(b->game_object())) events.push_back({false, p});
  }
  for (const PairKey& p : now_)
    if (!std::binary_search(pairs_.begin(), pairs_.end(), p)) events.push_back({true, p});
  pairs_.swap(now_);
  return events;
}

void PhysicsWorld::dispatch(const TriggerEvent& e) {
  Collider* a = registered(e.pair.first);
  Collider* b = registered(e.pair.second);
  if (!a || !b) return;
  // Destroyed before the event: it never reports. Destroyed by a handler of this
  // event: the rest of the event is still heard (destroy waits for the end of the
  // frame), so a volume that takes its visitor out of the scene does not silence
  // the volume's other components or the visitor's own.
  if (doomed(a->game_object()) || doomed(b->game_object())) return;
  // The trigger's side hears first.
  uint64_t first = e.pair.first, second = e.pair.second;
  if (!a->is_trigger && b->is_trigger) std::swap(first, second);
  deliver(*registered(first), first, second, e.enter);
  if (Collider* s = registered(second); s && registered(first)) deliver(*s, second, first, e.enter);
}

// Calls every component of `self`'s object (and of its body's object) with the other
// collider. Handlers may deactivate, disable or destroy anything: each call re-checks
// that both colliders are still in the world and the target still active.
void PhysicsWorld::deliver(Collider& self, uint64_t self_serial, uint64_t other_serial, bool enter) {
  std::vector<ObjectRef> targets{self.object_ref()};
  if (self.body_ && &self.body_->game_object() != &self.game_object()) targets.push_back(self.body_->object_ref());
  for (const ObjectRef& ref : targets) {
    for (size_t i = 0;; ++i) {
      Collider* me = registered(self_serial);
      Collider* other = registered(other_serial);
      if (!me || !other) return;
      GameObject* o = ref.get();
      if (!o || !o->active_in_hierarchy() || i >= o->components().size()) break;
      Component* comp = o->components()[i].get();
      if (enter)
        comp->on_trigger_enter(*other);
      else
        comp->on_trigger_exit(*other);
    }
  }
}

// ---------------------------------------------------------------------------
// Queries

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 from, Vec3 to, const RaycastFilter& filter) {
  float length_of_ray = distance(from, to);
  if (!(length_of_ray > 0)) return std::nullopt;
  // Poses as game code left them since the last step.
  sync_from_scene();
  for (Collider* c : colliders_)
    if (c->mode_ == kTrigger) place_standalone(*c);
  world_->updateAabbs();

  GameObject* ignore = filter.ignore.get();
  GameObject* ignore_too = filter.ignore_too.get();
  std::function<bool(const btCollisionShape*)> skip = [&](const btCollisionShape* shape) {
    Collider* c = owner_of(shape);
    if (!c) return false;
    return (ignore && is_under(c->game_object(), *ignore)) || (ignore_too && is_under(c->game_object(), *ignore_too));
  };

  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool hit_triggers = false;
    std::function<bool(const btCollisionShape*)>* skip = nullptr;
    const btCollisionShape* hit_shape = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      return hit_triggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
      const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
      if (shape->isCompound() && r.m_localShapeInfo)
        shape = static_cast<const btCompoundShape*>(shape)->getChildShape(r.m_localShapeInfo->m_triangleIndex);
      if ((*skip)(shape)) return m_closestHitFraction;
      hit_shape = shape;
      return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
  };

  Closest cb(to_bt(from), to_bt(to));
  cb.hit_triggers = filter.hit_triggers;
  cb.skip = &skip;
  world_->rayTest(to_bt(from), to_bt(to), cb);
  if (!cb.hasHit()) return std::nullopt;

  RaycastHit hit;
  hit.point = from_bt(cb.m_hitPointWorld);
  hit.normal = normalize(from_bt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * length_of_ray;
  if (Collider* c = owner_of(cb.hit_shape)) {
    hit.collider = c;
    hit.rigidbody = c->body_;
    hit.object = c->object_ref();
  }
  return hit;
}

void register_physics_types(TypeRegistry& registry) {
  registry.add<RigidBody>();
  registry.add<BoxCollider>();
}

}  // namespace engine
