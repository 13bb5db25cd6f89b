#include "platform/vehicle/dynamics/WheeledBody.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/vehicle/dynamics/BulletMath.h"

namespace platform::vehicle {

// Closest hit along a wheel ray, ignoring the vehicle's own bodies (a trailer
// deck over the tractor's axles must not become road) and trigger volumes.
class WheeledBody::Raycaster final : public btVehicleRaycaster {
 public:
  explicit Raycaster(btCollisionWorld* world) : world_(world) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& f, const btVector3& t, const std::vector<const btCollisionObject*>& skip)
          : ClosestRayResultCallback(f, t), skip(skip) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->hasContactResponse()) return false;
        return std::find(skip.begin(), skip.end(), object) == skip.end();
      }
      const std::vector<const btCollisionObject*>& skip;
    } callback(from, to, ignored);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btCollisionObject*>(callback.m_collisionObject);
  }

  std::vector<const btCollisionObject*> ignored;

 private:
  btCollisionWorld* world_;
};

// Bullet's raycast vehicle with the owner's controls run in front of it.
class WheeledBody::Raycast final : public btRaycastVehicle {
 public:
  Raycast(btRigidBody* chassis, btVehicleRaycaster* raycaster, WheeledBody& owner)
      : btRaycastVehicle(btVehicleTuning(), chassis, raycaster), owner_(owner) {}
  void updateAction(btCollisionWorld*, btScalar dt) override { owner_.substep(static_cast<float>(dt)); }

 private:
  WheeledBody& owner_;
};

WheeledBody::WheeledBody(btDiscreteDynamicsWorld* world, const ChassisTuning& tuning, const Pose& start,
                         const std::string& owner)
    : world_(world), tuning_(tuning) {
  if (!world_) throw std::invalid_argument(owner + ": needs a physics world");
  validate(tuning_, owner);
  const btTransform start_frame = to_bt(start);

  com_local_ = btTransform(btQuaternion::getIdentity(), to_bt(tuning_.com_offset));
  box_shape_ = std::make_unique<btBoxShape>(to_bt(tuning_.half_extents));
  shape_ = std::make_unique<btCompoundShape>(false, 1);
  shape_->addChildShape(com_local_.inverse(), box_shape_.get());
  btVector3 inertia;
  box_shape_->calculateLocalInertia(tuning_.mass, inertia);

  btRigidBody::btRigidBodyConstructionInfo info(tuning_.mass, nullptr, shape_.get(), inertia);
  info.m_startWorldTransform = start_frame * com_local_;
  info.m_friction = 0.6f;
  info.m_linearDamping = 0.01f;
  info.m_angularDamping = 0.2f;
  own_body_ = std::make_unique<btRigidBody>(info);
  body_ = own_body_.get();
  // A parked vehicle must still answer the throttle at once.
  body_->setActivationState(DISABLE_DEACTIVATION);
  world_->addRigidBody(body_);
  add_wheels(-to_bt(tuning_.com_offset));
}

WheeledBody::WheeledBody(btDiscreteDynamicsWorld* world, btRigidBody* body, const ChassisTuning& tuning,
                         Vec3 box_centre, const std::string& owner)
    : world_(world), tuning_(tuning), com_local_(btTransform::getIdentity()), box_(box_centre), body_(body) {
  if (!world_) throw std::invalid_argument(owner + ": needs a physics world");
  if (!body_) throw std::invalid_argument(owner + ": needs a rigid body");
  validate(tuning_, owner);
  if (!std::isfinite(box_centre.x) || !std::isfinite(box_centre.y) || !std::isfinite(box_centre.z))
    throw std::invalid_argument(owner + ": chassis box centre must be finite");
  if (!body_->isStaticOrKinematicObject()) body_->forceActivationState(DISABLE_DEACTIVATION);
  add_wheels(to_bt(box_centre));
}

void WheeledBody::add_wheels(const btVector3& mount_to_com) {
  raycaster_ = std::make_unique<Raycaster>(world_);
  raycaster_->ignored.push_back(body_);
  raycast_ = std::make_unique<Raycast>(body_, raycaster_.get(), *this);
  raycast_->setCoordinateSystem(0, 1, 2);

  const SuspensionTuning& s = tuning_.suspension;
  btRaycastVehicle::btVehicleTuning wheel_tuning;
  wheel_tuning.m_suspensionStiffness = s.stiffness;
  wheel_tuning.m_suspensionCompression = s.damping_compression;
  wheel_tuning.m_suspensionDamping = s.damping_relaxation;
  wheel_tuning.m_maxSuspensionTravelCm = s.max_travel * 100;
  wheel_tuning.m_frictionSlip = tuning_.friction_slip;
  // Room for hard landings; Bullet's default caps a car, not an 8 t truck.
  wheel_tuning.m_maxSuspensionForce = 4 * tuning_.mass * 9.81f;
  for (const WheelMount& w : tuning_.wheels) {
    btWheelInfo& wheel = raycast_->addWheel(to_bt(w.position) + mount_to_com, btVector3(0, -1, 0),
                                            btVector3(-1, 0, 0), s.rest_length, tuning_.wheel_radius, wheel_tuning,
                                            w.steer != 0);
    wheel.m_rollInfluence = tuning_.roll_influence;
  }
  world_->addAction(raycast_.get());
}

WheeledBody::~WheeledBody() {
  if (!world_) return;
  world_->removeAction(raycast_.get());
  if (own_body_) world_->removeRigidBody(body_);
}

void WheeledBody::ignore_in_wheel_rays(const btCollisionObject* object) {
  raycaster_->ignored.push_back(object);
}

void WheeledBody::stop_ignoring_in_wheel_rays(const btCollisionObject* object) {
  auto& v = raycaster_->ignored;
  v.erase(std::remove(v.begin(), v.end(), object), v.end());
}

btTransform WheeledBody::frame() const { return body_->getCenterOfMassTransform() * com_local_.inverse(); }

Pose WheeledBody::pose() const { return to_pose(frame()); }

Pose WheeledBody::wheel_pose(std::size_t index) const {
  if (index >= wheel_count()) throw std::out_of_range("wheel index out of range");
  const btWheelInfo& w = raycast_->getWheelInfo(static_cast<int>(index));
  const btTransform& chassis = body_->getCenterOfMassTransform();
  const btVector3 centre = chassis(w.m_chassisConnectionPointCS) +
                           chassis.getBasis() * w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength;
  // Steer about the chassis' up axis, then roll about the axle (+X): rolling
  // forward carries the top of the tyre towards +Z.
  const btQuaternion rotation = chassis.getRotation() * btQuaternion(btVector3(0, 1, 0), w.m_steering) *
                                btQuaternion(btVector3(1, 0, 0), w.m_rotation);
  return to_pose(btTransform(rotation, centre));
}

int WheeledBody::wheels_on_ground() const {
  int n = 0;
  for (int i = 0; i < raycast_->getNumWheels(); ++i) n += raycast_->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

float WheeledBody::forward_speed() const {
  const btVector3 forward = body_->getCenterOfMassTransform().getBasis().getColumn(2);
  return forward.dot(body_->getLinearVelocity());
}

float WheeledBody::gravity() const { return world_->getGravity().length(); }

void WheeledBody::teleport(const Pose& pose) {
  const btTransform com = to_bt(pose) * com_local_;
  body_->setWorldTransform(com);
  body_->setInterpolationWorldTransform(com);
  if (btMotionState* ms = body_->getMotionState()) ms->setWorldTransform(com);
  const btVector3 zero(0, 0, 0);
  body_->setLinearVelocity(zero);
  body_->setAngularVelocity(zero);
  body_->setInterpolationLinearVelocity(zero);
  body_->setInterpolationAngularVelocity(zero);
  body_->clearForces();
  body_->activate(true);
  if (body_->getBroadphaseHandle()) {
    world_->updateSingleAabb(body_);
    world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body_->getBroadphaseHandle(),
                                                                            world_->getDispatcher());
  }
  raycast_->resetSuspension();
  for (int i = 0; i < raycast_->getNumWheels(); ++i) {
    btWheelInfo& w = raycast_->getWheelInfo(i);
    w.m_deltaRotation = 0;
    w.m_raycastInfo.m_isInContact = false;
  }
  hold_ = false;
  has_last_ = false;
}

// Bullet moves the body by its velocity over the step; anything else is a placement.
bool WheeledBody::moved_by_others(float dt) const {
  if (!has_last_) return false;
  const btTransform& now = body_->getCenterOfMassTransform();
  const btVector3 expected = last_.getOrigin() + body_->getLinearVelocity() * dt;
  if ((now.getOrigin() - expected).length() > 0.02f) return true;
  const float turned = now.getRotation().angleShortestPath(last_.getRotation());
  return turned > body_->getAngularVelocity().length() * dt + 0.02f;
}

void WheeledBody::set_drive_force(std::size_t wheel, float newtons) {
  raycast_->applyEngineForce(newtons, static_cast<int>(wheel));
}

// Bullet reads a wheel's brake as the largest impulse it may apply per step.
void WheeledBody::set_brake_force(std::size_t wheel, float newtons, float dt) {
  raycast_->setBrake(newtons * dt, static_cast<int>(wheel));
}

void WheeledBody::set_steer_angle(std::size_t wheel, float radians_right) {
  raycast_->setSteeringValue(radians_right, static_cast<int>(wheel));
}

float WheeledBody::steer_angle(std::size_t wheel) const {
  return raycast_->getSteeringValue(static_cast<int>(wheel));
}

void WheeledBody::substep(float dt) {
  // The engine may take the body over (placement, cut-scenes): leave it alone.
  if (body_->isStaticOrKinematicObject() || !body_->isInWorld()) {
    was_taken_over_ = true;
    return;
  }
  if (was_taken_over_ || moved_by_others(dt)) {
    was_taken_over_ = false;
    // The step already carried the placed body along by its old velocity.
    btTransform placed = body_->getCenterOfMassTransform();
    placed.setOrigin(placed.getOrigin() - body_->getLinearVelocity() * dt);
    const Pose pose = to_pose(placed * com_local_.inverse());
    if (placed_) placed_(pose);
    else teleport(pose);
  }
  if (controller_) controller_(dt);
  if (hold_) {
    // Parked, the brakes act through apply_hold() instead of Bullet's wheels.
    for (std::size_t i = 0; i < wheel_count(); ++i) {
      set_drive_force(i, 0);
      set_brake_force(i, 0, dt);
    }
  }
  raycast_->updateVehicle(dt);
  if (hold_) apply_hold(dt);
  // Keep the spin angle small so it stays precise over a long session.
  constexpr float kTurn = 2 * std::numbers::pi_v<float>;
  for (int i = 0; i < raycast_->getNumWheels(); ++i) {
    btWheelInfo& w = raycast_->getWheelInfo(i);
    w.m_rotation = std::fmod(w.m_rotation, kTurn);
  }
  last_ = body_->getCenterOfMassTransform();
  has_last_ = true;
}

void WheeledBody::apply_hold(float dt) {
  btVector3 normal(0, 0, 0);
  int contacts = 0;
  for (int i = 0; i < raycast_->getNumWheels(); ++i) {
    const btWheelInfo& w = raycast_->getWheelInfo(i);
    if (!w.m_raycastInfo.m_isInContact) continue;
    normal += w.m_raycastInfo.m_contactNormalWS;
    ++contacts;
  }
  // Airborne or up on two wheels: there is nothing to hold against.
  if (contacts * 2 < raycast_->getNumWheels() || normal.length2() < 1e-6f) return;
  normal.normalize();
  // Stop the body's motion along the ground and cancel the pull of gravity
  // along it for the next step. This acts on the centre of mass, not the tyre
  // contacts: after Bullet's suspension impulses the contacts carry a pitch
  // rate that a hitch (solved next step) takes back out, and braking against
  // that would push the rig along.
  const btVector3 g = world_->getGravity();
  const btVector3 v = body_->getLinearVelocity();
  btVector3 impulse = -(v - normal * v.dot(normal)) * tuning_.mass - (g - normal * g.dot(normal)) * tuning_.mass * dt;
  const float grip = std::min(tuning_.max_brake_force, tuning_.friction_slip * tuning_.mass * std::abs(g.dot(normal)));
  const float limit = grip * dt;
  if (impulse.length() > limit) impulse *= limit / impulse.length();
  body_->applyCentralImpulse(impulse);
  // Settled on its springs, a parked body stands still: without this it keeps
  // rocking by a few hundredths of a degree for ever, which moves everything
  // it carries (a raised boom, a tipped body). A knock turns it faster than
  // this and still rocks it.
  constexpr float kSettledTurn = 0.02f;  // rad/s
  if (body_->getAngularVelocity().length() < kSettledTurn) body_->setAngularVelocity(btVector3(0, 0, 0));
}

}  // namespace platform::vehicle
