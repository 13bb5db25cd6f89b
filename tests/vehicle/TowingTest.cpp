// A tractor's VehicleController towing a trailer object on the trailer's own
// engine body: hitched behind it at start, swinging in turns, jack-knifing in
// reverse, brought along by a teleport, and let go safely whichever side
// leaves the world first.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "platform/vehicle/TrailerBody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/dynamics/Trailer.h"

using namespace engine;
using platform::vehicle::DriveInput;
using platform::vehicle::TrailerBody;
using platform::vehicle::VehicleController;

namespace {

// Trailer origin behind the tractor's when running straight: the tractor's
// hitch is 1.85 m behind its origin, the king pin 4.5 m ahead of the trailer's.
constexpr float kTrailerBehind = 6.35f;

// A flat site with physics. The rig comes from the game's prefab, or is built
// here as two root objects, the trailer named by the tractor's "trailer" field.
class Site {
 public:
  Site() {
    set_log_quiet(true);
    physics.emplace();
    physics->install(e);
    platform::vehicle::register_vehicle_types(e.types());
    ObjectRef ground = e.world().create("Ground");
    ground.get()->transform().set_local_position({0, -0.5f, 0});
    ground.get()->add_component<BoxCollider>()->size = {300, 1, 300};
    e.world().bring_to_life({ground});
  }

  // The trailer_truck prefab under a "Vehicles" group, as the gameplay scene has it.
  void load_prefab_rig(Vec3 at = {}) {
    const std::string text = R"({"objects": [{"name": "Vehicles", "children": [
        {"prefab": "trailer_truck", "id": "rig", "name": "Rig", "active": true,
         "transform": {"position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
                             std::to_string(at.z) + R"(]}}]}]})";
    SceneBuild b = build_scene_text(e, text, "rig.json", std::string(SITEDRIVE_SOURCE_DIR) + "/scenes/prefabs");
    ASSERT_TRUE(b.ok) << b.error;
    e.world().bring_to_life(b.objects);
    tractor = e.world().find_path("/Vehicles/Rig");
    trailer = vc()->trailer;
  }

  // Two root objects; `marked` puts a TrailerBody on the trailer, else it has
  // only its body and the tractor adds one.
  void build_separate_rig(bool marked = true) {
    tractor = e.world().create("Tractor");
    GameObject* t = tractor.get();
    t->add_component<RigidBody>()->set_mass(8000);
    auto* chassis = t->add_component<BoxCollider>();
    chassis->size = {2.5f, 0.8f, 6};
    chassis->center = {0, 0.8f, 0};
    auto* c = t->add_component<VehicleController>();
    c->preset = "trailer_truck";

    trailer = e.world().create("Trailer");
    GameObject* tr = trailer.get();
    tr->transform().set_local_position({0, 0, -kTrailerBehind});
    tr->add_component<RigidBody>()->set_mass(5000);
    auto* deck = tr->add_component<BoxCollider>();
    deck->size = {2.5f, 0.4f, 11};
    deck->center = {0, 1.5f, 0};
    if (marked) tr->add_component<TrailerBody>();
    c->trailer = trailer;
    e.world().bring_to_life({tractor, trailer});
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  // Drives for `seconds` with the same input; `each` sees every frame.
  void drive(const DriveInput& in, float seconds, const std::function<void()>& each = [] {}) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (auto* c = vc()) c->set_drive_input(in);
      e.frame(1.0 / 60);
      each();
    }
  }

  VehicleController* vc() const { return tractor.get() ? tractor.get()->get_component<VehicleController>() : nullptr; }
  TrailerBody* tb() const { return trailer.get() ? trailer.get()->get_component<TrailerBody>() : nullptr; }
  platform::vehicle::Trailer* hitch() const { return tb() ? tb()->dynamics() : nullptr; }
  float gap() const { return hitch() ? hitch()->hitch_gap() : 0.0f; }
  int constraints() const { return physics ? physics->bt_world()->getNumConstraints() : 0; }
  static Vec3 pos(ObjectRef o) { return o.get()->transform().position(); }

  Engine e;
  std::optional<PhysicsWorld> physics;  // after the engine: goes first
  ObjectRef tractor, trailer;
};

// Where a trailer running straight behind the tractor stands.
Vec3 straight_behind(const Transform& tractor) {
  Vec3 f = tractor.forward();
  f.y = 0;
  return tractor.position() - normalize(f) * kTrailerBehind;
}

TEST(Towing, PrefabTrailerIsItsOwnBodyHitchedStraightBehindAndPulledAlong) {
  Site s;
  s.load_prefab_rig({10, 0, 0});
  s.frames(60);
  ASSERT_TRUE(s.tb());
  ASSERT_TRUE(s.tb()->hitched());
  EXPECT_EQ(s.vc()->towed_trailer(), s.trailer);
  EXPECT_EQ(s.tb()->tractor(), s.tractor);
  GameObject& trailer = *s.trailer.get();
  EXPECT_NE(trailer.get_component<RigidBody>()->bt_body(), s.tractor.get()->get_component<RigidBody>()->bt_body());
  EXPECT_EQ(trailer.parent(), s.tractor.get()->parent()) << "beside the tractor, no longer carried by its transform";
  EXPECT_EQ(s.constraints(), 1);
  EXPECT_LT(distance(s.pos(s.trailer), straight_behind(s.tractor.get()->transform())), 0.1f);
  EXPECT_NEAR(s.tb()->hitch_angle_deg(), 0, 0.5f);
  const Vec3 parked = s.pos(s.tractor);
  s.frames(60);
  EXPECT_LT(distance(s.pos(s.tractor), parked), 0.02f) << "the parked rig does not creep";

  float max_gap = 0;
  s.drive({.throttle = 0.5f}, 5, [&] { max_gap = std::max(max_gap, s.gap()); });
  EXPECT_GT(s.pos(s.tractor).z, 15);
  EXPECT_GT(s.hitch()->speed_kmh(), 10) << "rolling behind, not dragged";
  EXPECT_LT(distance(s.pos(s.trailer), straight_behind(s.tractor.get()->transform())), 0.15f);
  EXPECT_LT(max_gap, 0.05f);
  // The object follows its body (nothing drags it off), and its wheels follow the trailer's.
  const Vec3 wheel = s.tb()->wheel_objects.at(0).get()->transform().position();
  const platform::vehicle::Pose p = s.hitch()->wheel_pose(0);
  EXPECT_LT(distance(wheel, {p.px, p.py, p.pz}), 0.05f);
}

TEST(Towing, TrailerSwingsOutInATurnAndStraightensBehind) {
  Site s;
  s.build_separate_rig();
  s.frames(30);
  ASSERT_TRUE(s.tb()->hitched());
  float max_gap = 0, max_angle = 0, min_angle = 0;
  auto watch = [&] {
    max_gap = std::max(max_gap, s.gap());
    max_angle = std::max(max_angle, s.tb()->hitch_angle_deg());
    min_angle = std::min(min_angle, s.tb()->hitch_angle_deg());
  };
  s.drive({.throttle = 0.4f}, 3, watch);
  EXPECT_NEAR(s.tb()->hitch_angle_deg(), 0, 0.5f);
  s.drive({.throttle = 0.3f, .steer = 1}, 6, watch);
  EXPECT_GT(max_angle, 15) << "the tractor turns right of its trailer";
  EXPECT_LT(max_angle, 80);
  s.drive({.throttle = 0.3f, .steer = -1}, 8, watch);
  EXPECT_LT(min_angle, -15);
  s.drive({.throttle = 0.4f}, 12, watch);
  EXPECT_NEAR(s.tb()->hitch_angle_deg(), 0, 3);
  EXPECT_LT(max_gap, 0.05f);
}

TEST(Towing, ReversingOnLockJackKnifesTheTrailer) {
  Site s;
  s.load_prefab_rig();
  s.frames(30);
  float max_angle = 0, max_gap = 0;
  s.drive({.throttle = -1, .steer = 0.6f}, 8, [&] {
    max_angle = std::max(max_angle, std::abs(s.tb()->hitch_angle_deg()));
    max_gap = std::max(max_gap, s.gap());
  });
  EXPECT_LT(s.vc()->speed_kmh(), -2);
  EXPECT_GT(max_angle, 30);
  EXPECT_LT(max_angle, s.hitch()->tuning().max_hitch_yaw_deg + 3) << "up to the jack-knife stop";
  EXPECT_LT(max_gap, 0.08f);
}

TEST(Towing, TeleportOfTheTractorBringsTheTrailerAlongStraightBehind) {
  Site s;
  s.load_prefab_rig();
  s.frames(30);
  s.drive({.throttle = 0.4f, .steer = 1}, 5);
  ASSERT_GT(std::abs(s.tb()->hitch_angle_deg()), 10);
  s.vc()->set_drive_input({});
  Transform& t = s.tractor.get()->transform();
  t.set_position({-40, 0, 60});
  t.set_rotation(Quat::euler(0, 90, 0));
  float max_gap = 0;
  for (int i = 0; i < 60; ++i) {
    s.frames(1);
    max_gap = std::max(max_gap, s.gap());
  }
  EXPECT_LT(distance(s.pos(s.tractor), {-40, 0, 60}), 0.1f);
  EXPECT_LT(distance(s.pos(s.trailer), straight_behind(t)), 0.1f);
  EXPECT_NEAR(s.tb()->hitch_angle_deg(), 0, 0.5f);
  EXPECT_NEAR(s.hitch()->speed_kmh(), 0, 0.2f);
  EXPECT_LT(max_gap, 0.05f) << "the hitch never saw the tractor jump";
  EXPECT_TRUE(s.tb()->hitched());

  // The trailer alone put elsewhere goes back behind its tractor.
  s.trailer.get()->transform().set_position({0, 0, 0});
  s.frames(30);
  EXPECT_LT(distance(s.pos(s.trailer), straight_behind(t)), 0.1f);
  EXPECT_LT(distance(s.pos(s.tractor), {-40, 0, 60}), 0.1f);
}

TEST(Towing, TrailerWithOnlyABodyIsTowedAndAMissingBodyIsRefused) {
  Site s;
  s.build_separate_rig(/*marked=*/false);
  s.frames(10);
  ASSERT_TRUE(s.tb()) << "the tractor marks a bare body as its trailer";
  EXPECT_TRUE(s.tb()->hitched());

  Site bad;
  bad.build_separate_rig();
  bad.frames(10);
  ObjectRef prop = bad.e.world().spawn("Prop");
  bad.vc()->trailer = prop;  // no body: nothing to tow
  bad.trailer.destroy();
  bad.drive({.throttle = 1}, 2);
  EXPECT_EQ(bad.constraints(), 0);
  EXPECT_EQ(bad.vc()->towed_trailer(), ObjectRef{});
  EXPECT_GT(bad.pos(bad.tractor).z, 3) << "and the tractor drives on alone";
}

// Either side leaving the world while the rig is on the move, then more steps.
struct Leaving {
  const char* name;
  std::function<void(Site&)> act;
  bool trailer_stays;  // the trailer object is still there, on its wheels
};

class TowingTeardown : public ::testing::TestWithParam<Leaving> {};

TEST_P(TowingTeardown, LetsGoOfTheHitchAndKeepsRunning) {
  Site s;
  s.build_separate_rig();
  s.frames(20);
  s.drive({.throttle = 0.6f, .steer = 0.7f}, 3);
  ASSERT_TRUE(s.tb()->hitched());
  GetParam().act(s);
  s.drive({.throttle = 0.6f}, 3);
  EXPECT_EQ(s.constraints(), 0);
  if (GetParam().trailer_stays) {
    ASSERT_TRUE(s.trailer.get());
    EXPECT_FALSE(s.tb()->hitched());
    // Left on its wheels (its nose down on the ground), it parks where it stands.
    ASSERT_TRUE(s.hitch());
    const Vec3 before = s.pos(s.trailer);
    s.frames(60);
    EXPECT_LT(distance(s.pos(s.trailer), before), 0.05f);
    EXPECT_GT(s.pos(s.trailer).y, -1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EitherSideFirst, TowingTeardown,
    ::testing::Values(
        Leaving{"TrailerDestroyed", [](Site& s) { s.trailer.destroy(); }, false},
        Leaving{"TrailerDeactivated", [](Site& s) { s.trailer.set_active(false); }, false},
        Leaving{"TrailerBodyOff",
                [](Site& s) { s.trailer.get()->get_component<RigidBody>()->set_enabled(false); }, false},
        Leaving{"TractorDestroyed", [](Site& s) { s.tractor.destroy(); }, true},
        Leaving{"TractorDeactivated", [](Site& s) { s.tractor.set_active(false); }, true},
        Leaving{"TractorBodyOff",
                [](Site& s) { s.tractor.get()->get_component<RigidBody>()->set_enabled(false); }, true},
        Leaving{"TractorControllerOffThenDeactivated",
                [](Site& s) {
                  s.vc()->set_enabled(false);
                  s.frames(1);
                  s.tractor.set_active(false);
                },
                true},
        Leaving{"SceneUnloaded", [](Site& s) { s.e.world().destroy_scene_objects(); }, false}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

TEST(Towing, BackInTheWorldTheTrailerIsHitchedAgainBehindTheTractor) {
  Site s;
  s.build_separate_rig();
  s.frames(20);
  s.trailer.set_active(false);
  s.drive({.throttle = 0.5f}, 3);
  s.vc()->set_drive_input({});
  s.frames(60);
  s.trailer.set_active(true);
  s.frames(30);
  ASSERT_TRUE(s.tb()->hitched());
  EXPECT_LT(distance(s.pos(s.trailer), straight_behind(s.tractor.get()->transform())), 0.1f);
  EXPECT_EQ(s.constraints(), 1);
}

TEST(Towing, APrefabTrailerIsHiddenShownAndDestroyedWithItsTractor) {
  Site s;
  s.load_prefab_rig();
  s.frames(20);
  s.tractor.set_active(false);
  EXPECT_FALSE(s.trailer.active_in_hierarchy());
  EXPECT_EQ(s.constraints(), 0);
  s.frames(10);
  s.tractor.set_active(true);
  s.frames(10);
  EXPECT_TRUE(s.trailer.active_in_hierarchy());
  EXPECT_TRUE(s.tb()->hitched());
  s.tractor.destroy();
  s.frames(2);
  EXPECT_FALSE(s.trailer.get());
  EXPECT_EQ(s.constraints(), 0);
}

// The engine's own order at shutdown: the physics world goes before the
// objects, here in the middle of a turn, and frames run on without it.
TEST(Towing, PhysicsWorldGoingFirstLeavesNothingDangling) {
  for (bool prefab : {true, false}) {
    auto s = std::make_unique<Site>();
    if (prefab) s->load_prefab_rig();
    else s->build_separate_rig();
    s->frames(20);
    s->drive({.throttle = 0.6f, .steer = 0.7f}, 2);
    ASSERT_TRUE(s->tb()->hitched());
    s->physics.reset();
    s->frames(5);  // drawing and sound go on without physics
    s.reset();
  }
}

}  // namespace
