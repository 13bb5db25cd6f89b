// VehicleController: the vehicle package's component on every drivable vehicle.
//
// It puts the wheels of a tuned vehicle ("preset": dump_truck, wheel_loader or
// trailer_truck) under the object's RigidBody: the body, its box colliders and
// triggers stay the engine's, the controller adds Bullet's raycast wheels. The
// object's origin is the vehicle's ground point. "wheel_objects" follow the
// wheel poses for drawing; the "engine_sound" AudioSource (or the object's own)
// hums with the engine's speed.
//
// A tractor ("trailer_truck") tows the object its "trailer" field names: that
// object's own RigidBody is hitched behind it (see TrailerBody; one is added
// to a trailer object that has only the body). A trailer laid out inside the
// tractor's own hierarchy, as in its prefab, is moved beside the tractor when
// hitched, so the tractor's transform no longer carries it, and still belongs
// to the tractor: it is destroyed with it, and hidden and shown with it while
// the controller is on.
//
// The level code switches it off and on (Component::set_enabled) to take a
// vehicle out of the player's hands: off, the vehicle brakes and falls silent.
// It also sets the three engine-sound volumes: the hum at standstill (idle), and
// the range the sound spans between low and high revs (min .. max).
//
// Input is held with set_drive_input() and applied at every fixed step, never
// per frame, so the same input log drives the same way. Game code may move the
// object (a teleport) or make its body kinematic: the vehicle is then settled
// at rest where it was put, its trailer straight behind it.
//
//   auto* vc = truck.get()->get_component<platform::vehicle::VehicleController>();
//   vc->set_drive_input({.throttle = 1});   // pulls away at the next fixed step
//   vc->set_engine_sound(0, 0, 0);           // the truck falls silent
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"
#include "platform/vehicle/WheelVisuals.h"
#include "platform/vehicle/dynamics/DriveInput.h"

namespace engine {
class Engine;
}

namespace platform::vehicle {

class TrailerBody;
class VehicleDynamics;

class VehicleController : public engine::Component {
  SD_COMPONENT(VehicleController)
 public:
  VehicleController();
  ~VehicleController() override;

  // Engine-sound volumes, 0..1, before the listener volume scales them.
  float min_volume = 0.01f;
  float max_volume = 0.5f;
  float idle_volume = 0.2f;
  std::string preset = "dump_truck";
  std::vector<engine::ObjectRef> wheel_objects;  // in the preset's wheel order
  engine::CRef<engine::AudioSource> engine_sound;
  engine::ObjectRef trailer;  // towed once both bodies are in the physics world

  void set_engine_sound(float min, float max, float idle) {
    min_volume = min;
    max_volume = max;
    idle_volume = idle;
  }

  // The driver's wishes, held until changed; applied while the controller is on.
  void set_drive_input(const DriveInput& input) { input_ = input; }
  const DriveInput& drive_input() const { return input_; }

  // For the HUD: 0 / 'N' / idle until the vehicle is built.
  float speed_kmh() const;
  char gear() const;
  float rpm01() const;

  // The wheels, once start() found a RigidBody in a physics world; else null.
  VehicleDynamics* dynamics() const { return dynamics_.get(); }
  // The trailer object while it is hitched to this vehicle; else empty.
  engine::ObjectRef towed_trailer() const;

  static void describe(engine::Binder<VehicleController>& b);
  void start() override;
  void fixed_update() override;
  void update() override;
  void late_update() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void build();
  void release();
  void follow_placement();
  void tend_trailer();
  TrailerBody* trailer_body();  // the named trailer's; adds one to a bare body
  void update_sound();
  engine::AudioSource* sound() const;

  DriveInput input_;
  std::unique_ptr<VehicleDynamics> dynamics_;
  const void* physics_ = nullptr;  // the PhysicsWorld the wheels were built in
  WheelVisuals wheels_;
  engine::ObjectRef tended_;  // the trailer the flags below are about
  bool build_failed_ = false;
  bool trailer_refused_ = false;  // logged once; not tried again
  bool trailer_carried_ = false;  // came from this vehicle's own hierarchy
  bool trailer_hidden_ = false;   // hidden with this vehicle, to show with it again
};

// Registers the vehicle package's component types with the scene loader.
void register_vehicle_types(engine::TypeRegistry& registry);

// The vehicle being driven: the controller of the first active object whose
// VehicleController is on and whose body is not held kinematic, else the first
// held one (a truck frozen while the loader comes), or nullptr. The camera, the
// HUD and the player's input all follow this one.
VehicleController* driven_vehicle(engine::Engine& engine);

}  // namespace platform::vehicle
