/*
 * Holds a Bullet rigid body and its compound shape, and puts them into the simulation while the
 * component is enabled. on_enable() and on_disable() hand the component to PhysicsWorld and take
 * it back. The mass, gravity and kinematic setters store a field and then, if physics_ is set, ask
 * the world to apply it; velocities, forces and impulses go straight to the Bullet body.
 */
#include "engine/physics/RigidBody.h"

#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody::RigidBody() : compound_(std::make_unique<btCompoundShape>()) {
  // The body keeps a raw pointer to compound_. Members die in reverse order of declaration, so
  // body_ goes first and its shape outlives it.
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get(), btVector3(0, 0, 0));
  // Drag is ours (see PhysicsWorld); Bullet's damping stays off.
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(this);
}

RigidBody::~RigidBody() {
  // Runs before body_ is destroyed, so the world can drop the body while it still exists.
  if (physics_) physics_->remove_body(*this);
}

void RigidBody::describe(Binder<RigidBody>& b) {
  // A body of no mass or of an astronomical one cannot be simulated.
  b.field_via<float>("mass", [](RigidBody& r) -> float& { return r.mass_; }).range(0.001, 1e6);
  b.field_via<float>("drag", [](RigidBody& r) -> float& { return r.drag_; });
  b.field_via<float>("angular_drag", [](RigidBody& r) -> float& { return r.angular_drag_; });
  b.field_via<bool>("is_kinematic", [](RigidBody& r) -> bool& { return r.is_kinematic_; });
  b.field_via<bool>("use_gravity", [](RigidBody& r) -> bool& { return r.use_gravity_; });
}

void RigidBody::set_mass(float mass) {
  // Written as a negated test so that NaN, which fails the comparison, is refused along with 0 and
  // negatives; the old mass stays.
  if (!(mass > 0)) {
    log_error("RigidBody.set_mass: mass must be above 0, got " + std::to_string(mass));
    return;
  }
  mass_ = mass;
  if (physics_) physics_->apply_body_settings(*this);
}

void RigidBody::set_use_gravity(bool use) {
  use_gravity_ = use;
  if (physics_) physics_->apply_body_settings(*this);
}

void RigidBody::set_kinematic(bool kinematic) {
  is_kinematic_ = kinematic;
  if (physics_) physics_->apply_body_settings(*this);
}

Vec3 RigidBody::velocity() const { return from_bt(body_->getLinearVelocity()); }
Vec3 RigidBody::angular_velocity() const { return from_bt(body_->getAngularVelocity()); }

void RigidBody::set_velocity(Vec3 v) {
  body_->setLinearVelocity(to_bt(v));
  // Bullet does not integrate a sleeping body, so without this the new velocity would have no
  // effect until something else woke it.
  body_->activate(true);
}

void RigidBody::set_angular_velocity(Vec3 w) {
  body_->setAngularVelocity(to_bt(w));
  body_->activate(true);
}

void RigidBody::add_force(Vec3 force) {
  body_->applyCentralForce(to_bt(force));
  body_->activate(true);
}

void RigidBody::add_impulse(Vec3 impulse) {
  body_->applyCentralImpulse(to_bt(impulse));
  body_->activate(true);
}

bool RigidBody::sleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }
void RigidBody::wake_up() { body_->activate(true); }

void RigidBody::on_enable() {
  if (auto* p = PhysicsWorld::of(engine()))
    p->add_body(*this);
  else
    log_once(LogLevel::Debug, "rigidbody-no-physics", "RigidBody enabled with no PhysicsWorld installed");
}

void RigidBody::on_disable() {
  if (physics_) physics_->remove_body(*this);
}

}  // namespace engine
