// ChaseCamera on an engine scene: it follows the driven vehicle from behind
// and above, takes up a newly driven vehicle at once, stands still while the
// game is paused, keeps in front of a wall between it and the vehicle, and
// chases a towing rig from further back, seeing past its trailer.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "tests/vehicle/EngineYard.h"
#include "platform/vehicle/TrailerBody.h"
#include "platform/vehicle/VehicleController.h"

using namespace engine;
using platform::vehicle::ChaseCamera;
using platform::vehicle::VehicleController;

namespace {

class ChaseCameraTest : public ::testing::Test, protected platform::vehicle::testing::EngineYard {
 protected:
  ChaseCameraTest() {
    camera = e.world().create("Camera");
    camera.get()->transform().set_local_position({50, 20, 50});
    chase = camera.get()->add_component<ChaseCamera>();
    pending.push_back(camera);
  }

  ObjectRef add_truck(Vec3 at, bool driven = true) { return EngineYard::add_truck(at, "dump_truck", driven); }
  ObjectRef add_wall(Vec3 at, Vec3 size) {
    ObjectRef o = e.world().create("Wall");
    o.get()->transform().set_local_position(at);
    o.get()->add_component<BoxCollider>()->size = size;
    pending.push_back(o);
    return o;
  }
  Vec3 cam() const { return camera.get()->transform().position(); }
  // Where the camera settles behind a vehicle standing upright.
  Vec3 behind(ObjectRef v, float distance = 12) const {
    const Transform& t = v.get()->transform();
    const Vec3 flat = normalize(Vec3{t.forward().x, 0, t.forward().z});
    return t.position() - flat * distance + Vec3{0, chase->height, 0};
  }
  // The camera looks at the point `look_height` above the vehicle's origin.
  void expect_looking_at(ObjectRef v) const {
    const Vec3 target = v.get()->transform().position() + Vec3{0, chase->look_height, 0};
    EXPECT_GT(dot(camera.get()->transform().forward(), normalize(target - cam())), 0.999f);
  }

  ObjectRef camera;
  ChaseCamera* chase = nullptr;
};

TEST_F(ChaseCameraTest, FollowsTheDrivenVehicleFromBehindAndAbove) {
  ObjectRef truck = add_truck({0, 0, 0});
  add_truck({30, 0, 0}, /*driven=*/false);
  live();
  frames(1);
  EXPECT_LT(distance(cam(), behind(truck)), 0.1f) << "a vehicle taken up is framed at once";
  expect_looking_at(truck);

  vc(truck)->set_drive_input({.throttle = 1});
  frames(180);
  const Vec3 moving = truck.get()->transform().position();
  ASSERT_GT(moving.z, 10);
  EXPECT_LT(cam().z, moving.z - 12) << "behind it, trailing a little while it pulls away";
  EXPECT_NEAR(cam().x, moving.x, 0.5f);
  EXPECT_NEAR(cam().y, chase->height, 0.3f);
  expect_looking_at(truck);

  // Stopped and turned to face +X by game code: the camera swings round behind it.
  vc(truck)->set_drive_input({});
  truck.get()->transform().set_rotation(Quat::euler(0, 90, 0));
  frames(240);
  EXPECT_LT(distance(cam(), behind(truck)), 0.2f);
  EXPECT_LT(cam().x, truck.get()->transform().position().x - 11);
  expect_looking_at(truck);
}

TEST_F(ChaseCameraTest, TakesUpTheNewlyDrivenVehicleAtOnce) {
  ObjectRef a = add_truck({0, 0, 0});
  ObjectRef b = add_truck({40, 0, 30}, /*driven=*/false);
  b.get()->transform().set_local_rotation(Quat::euler(0, -90, 0));
  live();
  frames(120);  // settled on its springs
  ASSERT_LT(distance(cam(), behind(a)), 0.1f);
  vc(a)->set_enabled(false);
  vc(b)->set_enabled(true);
  frames(1);
  EXPECT_LT(distance(cam(), behind(b)), 0.1f) << "no slow pan across the site";
  expect_looking_at(b);
  vc(b)->set_enabled(false);
  const Vec3 left = cam();
  frames(30);
  EXPECT_EQ(cam(), left) << "with nothing driven it stays where it is";
}

TEST_F(ChaseCameraTest, StaysPutWhileTheGameIsPaused) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(30);
  e.time().time_scale = 0;
  truck.get()->transform().set_position({10, 0, 20});
  const Vec3 paused = cam();
  frames(60);
  EXPECT_EQ(cam(), paused);
  e.time().time_scale = 1;
  frames(240);
  EXPECT_LT(distance(cam(), behind(truck)), 0.2f) << "and catches up once the game runs again";
}

TEST_F(ChaseCameraTest, KeepsInFrontOfAWallBetweenItAndTheVehicle) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(30);
  ASSERT_LT(cam().z, -11);
  // A wall across the ground between the truck's tail and the camera.
  add_wall({0, 4, -7}, {20, 8, 0.5f});
  live();
  frames(1);
  const float wall_face = -7 + 0.25f;
  EXPECT_GT(cam().z, wall_face) << "never behind the wall, not even while easing";
  const Vec3 target{0, chase->look_height, 0};
  const Vec3 desired = behind(truck);
  // On the line from the vehicle to where it wants to be, `clearance` short of the wall.
  const float hit = (0 - wall_face) / (0 - desired.z) * distance(target, desired);
  EXPECT_NEAR(distance(cam(), target), hit - chase->clearance, 0.05f);
  EXPECT_GT(dot(normalize(cam() - target), normalize(desired - target)), 0.999f);
  frames(60);
  EXPECT_GT(cam().z, wall_face);
}

TEST_F(ChaseCameraTest, ChasesATowingRigFromFurtherBackSeeingPastItsTrailer) {
  ObjectRef tractor = add_truck({0, 0, 0});
  vc(tractor)->preset = "trailer_truck";
  ObjectRef trailer = e.world().create("Trailer");
  trailer.get()->transform().set_local_position({0, 0, -6.35f});
  trailer.get()->add_component<RigidBody>()->set_mass(5000);
  auto* deck = trailer.get()->add_component<BoxCollider>();
  deck->size = {2.5f, 0.4f, 11};
  deck->center = {0, 1.5f, 0};
  trailer.get()->add_component<platform::vehicle::TrailerBody>();
  vc(tractor)->trailer = trailer;
  pending.push_back(trailer);
  // The tractor's body stays clear of the trailer's deck over its fifth wheel.
  tractor.get()->get_component<BoxCollider>()->size = {2.5f, 0.8f, 6};
  tractor.get()->get_component<BoxCollider>()->center = {0, 0.8f, 0};
  live();
  frames(120);
  ASSERT_EQ(vc(tractor)->towed_trailer(), trailer);
  EXPECT_LT(distance(cam(), behind(tractor, chase->towing_distance)), 0.1f)
      << "the trailer on the way from the tractor to the camera is no wall";
  expect_looking_at(tractor);
}

}  // namespace
