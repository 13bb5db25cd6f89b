// PhysicsWorld: the Bullet world of the running game, driven by the frame loop.
//
//   engine::Engine engine;
//   engine::PhysicsWorld physics;   // declared after the engine: it must go first
//   physics.install(engine);         // service + system + component types
//   ...
//   if (auto* p = engine::PhysicsWorld::of(engine)) auto hit = p->raycast(a, b);
//
// Each 0.02 s of scaled time (none while the time scale is 0) is one fixed step:
//   1. fixed_update() of the components (Engine::run_fixed_updates);
//   2. kinematic bodies and static colliders take their objects' poses; dynamic
//      bodies whose transform game code changed since the last step are moved there;
//   3. one Bullet step of 0.02 s, then drag, then dynamic bodies' poses go to their
//      transforms;
//   4. trigger overlaps are collected from the new poses and enter/exit dispatched.
//
// Trigger pairs: a trigger and any other collider (trigger or not) that overlap,
// when at least one of the two moves with a RigidBody (kinematic or not) and they
// are not parts of the same body or object. on_trigger_enter/on_trigger_exit go to
// every component (enabled or not) of both colliders' objects, and of the object of
// the body a collider is part of when that is another object; each side receives
// the other collider, the trigger's side first. Exits come before enters. A pair
// whose collider is disabled, deactivated or destroyed (from the destroy call on)
// is dropped without an exit; the collider enters afresh once it is back.
//
// Costs follow what changes: a collider whose object, parents, fields and bodies
// are as at the last step is not looked at again, a body at rest writes nothing
// back, static colliders sleep like Bullet's static bodies, and a trigger tests
// only the objects the broadphase finds near it, keeping the result of a pair
// neither side of which has moved since its last test.
//
// A frame that asks for more than max_steps_per_frame() steps (a long hitch) runs
// that many and drops the rest of its time, so the game never falls behind for good.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btGhostPairCallback;
struct btOverlapFilterCallback;

namespace engine {

class Collider;
class RigidBody;
class TypeRegistry;
class GameObject;

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;  // from the ray's start
  Collider* collider = nullptr;  // valid while that collider stays in the world
  RigidBody* rigidbody = nullptr;  // the body the collider is part of, if any
  ObjectRef object;  // the collider's object
};

struct RaycastFilter {
  bool hit_triggers = false;
  ObjectRef ignore{};  // colliders of this object and of everything below it are not hit
  ObjectRef ignore_too{};  // a second one the same way (a vehicle's trailer, say)
};

class PhysicsWorld : public EngineSystem {
 public:
  static constexpr double kStep = Time::kFixedStep;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Registers this world as the engine's PhysicsWorld service and system, registers
  // the physics component types, and takes in colliders and bodies already active.
  void install(Engine& engine);
  static PhysicsWorld* of(Engine& engine) { return engine.service<PhysicsWorld>(); }

  void fixed_steps(Engine& engine) override;

  // The nearest solid collider on the segment from `from` to `to`.
  std::optional<RaycastHit> raycast(Vec3 from, Vec3 to, const RaycastFilter& filter = {});

  Vec3 gravity() const { return gravity_; }
  void set_gravity(Vec3 g);
  int max_steps_per_frame() const { return max_steps_per_frame_; }
  void set_max_steps_per_frame(int n) { max_steps_per_frame_ = n > 0 ? n : 1; }

  // For the vehicle package: the Bullet world itself.
  btDiscreteDynamicsWorld* bt_world() const { return world_.get(); }
  // Wall time of the physics work of the last step (sync, Bullet, triggers), in ms.
  double step_time_ms() const { return step_time_ms_; }
  uint64_t step_count() const { return step_count_; }

 private:
  friend class Collider;
  friend class RigidBody;
  using PairKey = std::pair<uint64_t, uint64_t>;  // collider serials, low first
  struct TriggerEvent {
    bool enter;
    PairKey pair;
  };

  void add_collider(Collider& c);
  void remove_collider(Collider& c);
  void add_body(RigidBody& rb);
  void remove_body(RigidBody& rb);
  void apply_body_settings(RigidBody& rb);
  void apply_mass(RigidBody& rb);
  void apply_gravity(RigidBody& rb);
  void add_body_to_world(RigidBody& rb);
  void remove_body_from_world(RigidBody& rb);

  void sync_from_scene();
  void sync_collider(Collider& c);
  void place_standalone(Collider& c);
  void attach(Collider& c, Collider::Role role, RigidBody* body);
  void detach(Collider& c);
  RigidBody* find_body(const Collider& c) const;
  void wake_touching(btCollisionObject* object);
  void after_step();
  std::vector<TriggerEvent> collect_overlaps();
  void test_overlaps(Collider& trigger);
  uint64_t moved_epoch(const btCollisionObject* object) const;
  void dispatch(const TriggerEvent& e);
  void deliver(Collider& self, uint64_t self_serial, uint64_t other_serial, bool enter);
  Collider* registered(uint64_t serial) const;
  Collider* owner_of(const btCollisionShape* shape) const;
  bool qualifies(const Collider& trigger, const Collider& other) const;

  // Created in this order and destroyed in the reverse one.
  std::unique_ptr<btOverlapFilterCallback> pair_filter_;
  std::unique_ptr<btGhostPairCallback> ghost_pairs_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  Engine* engine_ = nullptr;
  Vec3 gravity_{0, -9.81f, 0};
  double accumulator_ = 0;
  int max_steps_per_frame_ = 25;
  double step_time_ms_ = 0;
  uint64_t step_count_ = 0;
  uint64_t next_serial_ = 1;
  uint64_t epoch_ = 0;           // counts changes of poses and shapes in Bullet
  uint64_t bodies_version_ = 0;  // bumped when a body joins or leaves

  std::vector<Collider*> colliders_;  // in registration order
  std::vector<RigidBody*> bodies_;
  std::unordered_map<uint64_t, Collider*> by_serial_;
  std::unordered_map<const btCollisionShape*, Collider*> shape_owner_;  // shapes in the world
  std::vector<PairKey> pairs_;  // trigger pairs overlapping after the last step, sorted
  std::vector<PairKey> now_;    // reused by collect_overlaps
};

// Registers RigidBody and BoxCollider with the type registry (install does it too).
void register_physics_types(TypeRegistry& registry);

}  // namespace engine
