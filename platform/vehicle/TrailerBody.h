// TrailerBody: a trailer that a tractor's VehicleController tows.
//
// The object carries its own RigidBody and box colliders; its origin is the
// trailer's ground point and +Z points to the tractor. The tractor names it in
// its "trailer" field and hitches it once both bodies are in the physics world:
// the trailer's wheels ("preset": flatbed) go under this object's body and a
// hitch joins it to the tractor's, so it swings behind the tractor, can be
// jack-knifed and follows a teleport of the tractor, put straight behind it.
// "wheel_objects" follow the trailer's wheel poses, in the preset's wheel order.
//
// Either side leaving the world (object deactivated or destroyed, body
// switched off) unhitches it. Left on its own the trailer parks on its wheels;
// switched off or out of the world it has none. The tractor hitches it again
// once both are back.
//
//   {"type": "TrailerBody", "preset": "flatbed", "wheel_objects": ["wl0", "wr0", "wl1", "wr1"]}
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"
#include "platform/vehicle/WheelVisuals.h"

namespace platform::vehicle {

class Trailer;
class VehicleController;

class TrailerBody : public engine::Component {
  SD_COMPONENT(TrailerBody)
 public:
  TrailerBody();
  ~TrailerBody() override;

  std::string preset = "flatbed";
  std::vector<engine::ObjectRef> wheel_objects;

  bool hitched() const;
  // The tractor towing it; empty while unhitched.
  engine::ObjectRef tractor() const;
  // Tractor heading relative to the trailer's, degrees: positive when the
  // tractor has turned right of it, 0 running straight or unhitched.
  float hitch_angle_deg() const;
  // The trailer's wheels and hitch while it has them; else null.
  Trailer* dynamics() const { return trailer_.get(); }

  static void describe(engine::Binder<TrailerBody>& b);
  void fixed_update() override;
  void late_update() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class VehicleController;
  enum class Hitch { Done, NotYet, Refused };
  // Builds the wheels on this object's body and hitches them to the
  // controller's dynamics, straight behind the tractor. NotYet while a body is
  // not in the world; Refused (logged) for a preset or tractor that cannot tow.
  Hitch hitch_to(VehicleController& tractor);
  void unhitch();
  void release();
  bool hitch_still_holds() const;
  void write_pose();

  std::unique_ptr<Trailer> trailer_;
  engine::ObjectRef tractor_;
  const void* physics_ = nullptr;  // the PhysicsWorld the wheels were built in
  WheelVisuals wheels_;
};

}  // namespace platform::vehicle
