// The trailer task, the loading cut-scene and the parking snap.
#include <gtest/gtest.h>

#include "TruckFixture.h"
#include "game/vehicles/L3Cutsceen.h"
#include "game/vehicles/L3ParkingPos.h"
#include "game/vehicles/Trailer.h"

using test::LevelScene;
using test::TruckScene;

namespace {

// The trailer truck of level 8 with its task.
struct TrailerLevel {
  TruckScene t;
  game::Trailer* trailer = nullptr;
  // The body and the task are added before start(8), so they are in place when the level is set
  // up. The drag of 0.05 is the resting value that tells an untouched trailer from one braked to 3
  // or released to 0.
  TrailerLevel() {
    engine::GameObject& v = *t.gp().Trailer.get();
    v.add_component<engine::RigidBody>()->set_drag(0.05f);
    trailer = v.add_component<game::Trailer>();
    trailer->game = engine::CRef<game::GamePlay>(t.gp().object_ref());
    t.start(8);
  }
  // Calls the handler directly, without a physics step, so an entry takes effect at once. The
  // volume needs a BoxCollider, since the result of the lookup is dereferenced unchecked.
  void enter(const engine::ObjectRef& v) { trailer->on_trigger_enter(*v.get()->get_component<engine::BoxCollider>()); }
  float drag() { return t.drag(t.gp().Trailer); }
};

}  // namespace

TEST(TrailerTask, FinishCompletesThreeSecondsLaterOnEachEntryWithoutPaying) {
  TrailerLevel l;
  auto& gp = l.t.gp();
  engine::ObjectRef finish = l.t.volume("Finish1");
  const double t0 = l.t.s.now();
  l.enter(finish);
  // Entry brakes the trailer and hides the parking marker at once; only the completion waits. The
  // finish volume stays shown, which is what allows the second entry below.
  EXPECT_FLOAT_EQ(l.drag(), 3);
  EXPECT_FALSE(l.t.shown(gp.Parking[8]));
  EXPECT_TRUE(l.t.shown(finish));
  l.t.s.run_until(t0 + 1);
  // Entered at t0 + 1, this run is due at t0 + 4. It neither restarts nor cancels the first one,
  // still due at t0 + 3.
  l.enter(finish);  // a second run alongside
  l.t.s.run_until(t0 + 2.95);
  EXPECT_FALSE(l.t.shown(gp.Panel[2]));
  l.t.s.run_until(t0 + 3.05);
  EXPECT_TRUE(l.t.shown(gp.Panel[2]));
  // The release sets the drag to 0 rather than back to the initial 0.05.
  EXPECT_FLOAT_EQ(l.drag(), 0);
  EXPECT_EQ(l.t.s.interstitials(), 1);
  // The panel is hidden by hand, because the second completion could not be seen on a panel that
  // is already up.
  gp.Panel[2].set_active(false);
  l.t.s.run_until(t0 + 4.05);
  EXPECT_TRUE(l.t.shown(gp.Panel[2])) << "the second run completes again";
  EXPECT_EQ(l.t.stored("TotalCash"), 0);
}

TEST(TrailerTask, FailAtOnceEvenDuringTheFinishWait) {
  TrailerLevel l;
  auto& gp = l.t.gp();
  // These tags mean something to the dump truck, but the trailer has to ignore them.
  l.enter(l.t.volume("Pikplough"));
  l.enter(l.t.volume("Finish"));
  EXPECT_FLOAT_EQ(l.drag(), 0.05f) << "other tags change nothing";
  EXPECT_TRUE(l.t.shown(gp.Parking[8]));
  l.enter(l.t.volume("Finish1"));
  l.t.s.run(1);
  l.enter(l.t.volume("_Fail"));
  EXPECT_TRUE(l.t.shown(gp.Panel[0]));
  // 1 s and 2.1 s make 3.1 s since the finish. Failing does not cancel the wait, so the completion
  // panel joins the fail panel.
  l.t.s.run(2.1);
  EXPECT_TRUE(l.t.shown(gp.Panel[2]));
  EXPECT_TRUE(l.t.shown(gp.Panel[0]));
}

namespace {

// A loading place of level `level`: an arriving vehicle tagged "Player" and the
// parked truck that takes over.
struct CutsceneLevel {
  TruckScene t;
  game::L3Cutsceen* cut = nullptr;
  engine::ObjectRef place, arriving, truck;
  explicit CutsceneLevel(int level) {
    auto& w = t.s.e.world();
    // Creates an object in the given state and notes it in made, so that the whole set comes to
    // life in one call, after the references between the objects have been filled in.
    auto obj = [&](const char* name, bool active) {
      engine::ObjectRef o = w.create(name);
      o.get()->set_active(active);
      made.push_back(o);
      return o;
    };
    place = obj("LoadingPlace", true);
    place.get()->add_component<engine::BoxCollider>()->is_trigger = true;
    cut = place.get()->add_component<game::L3Cutsceen>();
    // The starting states are mostly the opposite of what the cut-scene sets, so that a missing
    // step shows. The loading camera and loader begin hidden, for example, and the driving camera
    // and controls begin shown.
    cut->L3cam = obj("L3cam", false);
    cut->Loder = obj("Loder", false);
    cut->Drvcam = obj("Drvcam", true);
    cut->Controls = obj("Controls", true);
    cut->TruckPos = obj("TruckPos", true);
    // The two target places lie far apart, x = 30 for the truck and x = -7 for the arriving
    // vehicle, so a mix-up of the two cannot pass.
    cut->TruckPos.get()->transform().set_position({30, 0.5f, -12});
    cut->TruckPos.get()->transform().set_euler({0, 135, 0});
    cut->Loderpos = obj("Loderpos", true);
    cut->Loderpos.get()->transform().set_position({-7, 0.5f, 3});
    cut->Raw1 = obj("Raw1", false);
    cut->Raw2 = obj("Raw2", false);
    cut->Map = obj("Map", false);
    cut->MapArrow1 = obj("MapArrow1", true);
    cut->MapArrow2 = obj("MapArrow2", false);
    cut->Arrow = obj("Arrow", true);
    cut->Arrow2 = obj("Arrow2", true);
    cut->Arrow3 = obj("Arrow3", true);
    cut->arrow4 = obj("arrow4", true);
    truck = obj("ParkedTruck", true);
    // The parked truck starts frozen; the hand-over at 10 s has to free it.
    truck.get()->add_component<engine::RigidBody>()->set_kinematic(true);
    controller = truck.get()->add_component<platform::vehicle::VehicleController>();
    // Counts how often the truck's object is enabled, to tell a restart of the whole object from a
    // restart of its controller.
    restarts = truck.get()->add_component<test::EnableCounter>();
    cut->Truck = truck;
    // Must come before bring_to_life, because vehicle() only adds the new object to made. Tests
    // that call vehicle() later have to bring the result to life themselves.
    arriving = vehicle("Arriving", "Player");
    w.bring_to_life(made);
    t.start(level);
  }
  engine::ObjectRef vehicle(const char* name, const char* tag) {
    engine::ObjectRef o = t.s.e.world().create(name);
    o.get()->set_tag(tag);
    o.get()->add_component<engine::RigidBody>();
    o.get()->add_component<engine::BoxCollider>();
    made.push_back(o);
    return o;
  }
  void enter(const engine::ObjectRef& o) { cut->on_trigger_enter(*o.get()->get_component<engine::BoxCollider>()); }
  bool shown(const engine::ObjectRef& o) { return o.active_in_hierarchy(); }
  std::vector<engine::ObjectRef> made;
  platform::vehicle::VehicleController* controller = nullptr;
  test::EnableCounter* restarts = nullptr;
};

}  // namespace

TEST(LoadingCutscene, ShowsTheLoaderThenHandsOverToTheTruck) {
  CutsceneLevel c(4);
  auto* cut = c.cut;
  const double t0 = c.t.s.now();
  c.enter(c.arriving);
  // This reference is good only until the next frame, when the arriving vehicle is destroyed. The
  // position is therefore checked before the scene runs on.
  auto& arrived = c.arriving.get()->transform();
  EXPECT_NEAR(arrived.position().x, -7, 1e-4);
  EXPECT_TRUE(TruckScene::body(c.arriving)->is_kinematic());
  EXPECT_NEAR(c.truck.get()->transform().position().x, 30, 1e-4);
  EXPECT_NEAR(c.truck.get()->transform().yaw(), 135, 1e-3);
  EXPECT_TRUE(c.shown(cut->L3cam) && c.shown(cut->Loder));
  EXPECT_FALSE(c.shown(cut->Controls) || c.shown(cut->Drvcam) || c.shown(cut->Arrow) || c.shown(cut->Arrow2));
  c.t.s.run(LevelScene::kFrame);
  EXPECT_EQ(c.arriving.get(), nullptr) << "the arriving vehicle leaves the scene";

  // The cut-scene has two stages, at 7 s and at 10 s after the entry, each checked 0.05 s before
  // and after it is due.
  c.t.s.run_until(t0 + 6.95);
  EXPECT_FALSE(c.shown(cut->Raw1));
  c.t.s.run_until(t0 + 7.05);
  EXPECT_TRUE(c.shown(cut->Raw1) && c.shown(cut->Raw2));
  // Read before the hand-over, so that an off-and-on of the truck object at 10 s would raise the
  // count.
  const int restarts = c.restarts->enables;
  c.t.s.run_until(t0 + 9.95);
  EXPECT_TRUE(TruckScene::body(c.truck)->is_kinematic());
  EXPECT_TRUE(c.shown(cut->L3cam));
  c.t.s.run_until(t0 + 10.05);
  EXPECT_TRUE(c.shown(cut->Controls) && c.shown(cut->Drvcam) && c.shown(cut->MapArrow2) && c.shown(cut->Map));
  EXPECT_FALSE(c.shown(cut->L3cam) || c.shown(cut->Loder) || c.shown(cut->MapArrow1));
  EXPECT_FALSE(TruckScene::body(c.truck)->is_kinematic());
  EXPECT_TRUE(c.controller->enabled());
  EXPECT_EQ(c.restarts->enables, restarts) << "the object stays on; only its controller restarts";
  EXPECT_FALSE(c.shown(cut->Arrow3) || c.shown(cut->arrow4)) << "level 4 hides them";
  EXPECT_FALSE(c.shown(c.place)) << "the volume switches itself off";
  EXPECT_NEAR(c.truck.get()->transform().position().x, 30, 1e-4);
}

TEST(LoadingCutscene, OnlyPlayerTaggedArrivalsAndLevels4And5HideTheLastArrows) {
  CutsceneLevel c(3);
  engine::ObjectRef loader = c.vehicle("Loader", "Loader");
  c.t.s.e.world().bring_to_life({loader});
  // A vehicle with another tag must neither start the cut-scene nor be removed, even after a
  // second has passed.
  c.enter(loader);
  EXPECT_FALSE(c.shown(c.cut->L3cam));
  c.t.s.run(1);
  EXPECT_NE(loader.get(), nullptr);

  c.enter(c.arriving);
  c.t.s.run(2);
  engine::ObjectRef second = c.vehicle("Second", "Player");
  c.t.s.e.world().bring_to_life({second});
  c.enter(second);  // a second run alongside the first
  c.t.s.run(LevelScene::kFrame);
  EXPECT_EQ(second.get(), nullptr);
  // The second entry came 2 s after the first, so about 10.1 s have now passed for the first run
  // and 8.1 s for the second. The volume is already off although the second run has not reached
  // its 10 s.
  c.t.s.run(8.1);  // the first run ended
  EXPECT_FALSE(c.shown(c.place));
  EXPECT_TRUE(c.shown(c.cut->Arrow3) && c.shown(c.cut->arrow4)) << "level 3 keeps them";
}

TEST(ParkingSnap, SnapsAPlayerOnceAndIgnoresOthers) {
  TruckScene t;
  auto& w = t.s.e.world();
  engine::ObjectRef spot = w.create("ParkingSpot");
  spot.get()->add_component<engine::BoxCollider>()->is_trigger = true;
  auto* park = spot.get()->add_component<game::L3ParkingPos>();
  engine::ObjectRef pos = w.create("Pos");
  pos.get()->transform().set_position({12, 0.5f, 34});
  pos.get()->transform().set_euler({0, 90, 0});
  park->Pos = pos;
  engine::ObjectRef other = w.create("Loader");
  other.get()->set_tag("Loader");
  other.get()->add_component<engine::BoxCollider>();
  // The handler needs the target's pose, so spot and target come to life together, before the
  // level starts.
  w.bring_to_life({spot, pos, other});
  t.start(0);

  // The refused vehicle goes first, while the spot is still on; after the player's entry the spot
  // is off and its state could no longer show a refusal.
  park->on_trigger_enter(*other.get()->get_component<engine::BoxCollider>());
  EXPECT_TRUE(spot.active_in_hierarchy());
  // It was created at the origin and must still be there, not at x = 12.
  EXPECT_NEAR(other.get()->transform().position().x, 0, 1e-4);

  engine::GameObject& truck = *t.gp().Player.get();
  park->on_trigger_enter(*truck.get_component<engine::BoxCollider>());
  EXPECT_NEAR(truck.transform().position().x, 12, 1e-4);
  EXPECT_NEAR(truck.transform().position().z, 34, 1e-4);
  EXPECT_NEAR(truck.transform().yaw(), 90, 1e-3);
  // Switching itself off is what this test takes as "once"; no second entry is made.
  EXPECT_FALSE(spot.active_in_hierarchy());
}
