// The level scene of LevelFixture.h with what the truck task reaches: the
// level controller's markers, arrows, cameras and props, a Player on the dump
// truck and on the level-16 vehicle, and the wheel loader's loads. Volumes are
// entered by handing the truck a tagged trigger collider, as the physics does.
//
//   TruckScene t;
//   t.start(0);
//   t.enter("Finish");
//   t.s.run(3.05);
//   EXPECT_TRUE(t.shown(t.gp().Panel[2]));
#pragma once
#include <btBulletDynamicsCommon.h>  // complete collider types for add_component

#include <string>
#include <vector>

#include "LevelFixture.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicles/Lifter.h"
#include "game/vehicles/Player.h"

namespace test {

// Builds, without a scene file, the objects that the truck's task and its neighbours read, so a
// test can drive that task one trigger at a time. The constructor creates them with
// world().create, and make() records each one in objects_; start() then brings that whole list to
// life and hands the level to LevelScene. Call start() once before any enter(). Starting states
// are picked so that a change shows: most paired objects begin with one shown and one hidden, and
// animators that a task may switch on begin disabled.
class TruckScene {
 public:
  TruckScene() : s(platform) { build(); }

  game::GamePlay& gp() { return *s.gp; }
  // Makes the scene live at `level` and runs the set-up frame.
  void start(int level) {
    // LevelNo is static and would otherwise keep the number of an earlier test, so it is set
    // before bring_to_life: code that runs as the objects come alive already sees this level.
    game::LevelSelection::LevelNo = level;
    s.e.world().bring_to_life(objects_);
    s.start(level);
  }

  // The truck (or `who`) enters a new volume tagged `tag`; returns the volume.
  engine::ObjectRef enter(const std::string& tag, game::Player* who = nullptr) {
    engine::ObjectRef v = volume(tag);
    enter(v, who);
    return v;
  }
  // Calls the handler directly, so no physics step is needed and the vehicle's position does not
  // matter. The volume must carry a BoxCollider, since the result is dereferenced. Passing the
  // same volume again models a second entry, while the tag overload makes a new volume on each
  // call.
  void enter(const engine::ObjectRef& v, game::Player* who = nullptr) {
    (who ? who : truck)->on_trigger_enter(*v.get()->get_component<engine::BoxCollider>());
  }
  // A live trigger volume tagged `tag`, with `children` child objects.
  engine::ObjectRef volume(const std::string& tag, int children = 0) {
    engine::ObjectRef v = s.e.world().create("Volume_" + tag);
    v.get()->set_tag(tag);
    v.get()->add_component<engine::BoxCollider>()->is_trigger = true;
    // The volume and its children come alive together, after tag, collider and trigger flag are
    // set, so nothing sees a half-built volume. They stay out of objects_, which start() has
    // already used.
    std::vector<engine::ObjectRef> made{v};
    for (int i = 0; i < children; ++i) made.push_back(s.e.world().create("Child" + std::to_string(i), v));
    s.e.world().bring_to_life(made);
    return v;
  }

  bool shown(const engine::ObjectRef& o) const { return o.active_in_hierarchy(); }
  static engine::RigidBody* body(const engine::ObjectRef& o) { return o.get()->get_component<engine::RigidBody>(); }
  static engine::Animator* animator(const engine::ObjectRef& o) { return o.get()->get_component<engine::Animator>(); }
  float drag(const engine::ObjectRef& o) const { return body(o)->drag(); }
  // Reads the body on GamePlay.Player only; for the level-16 vehicle use drag() with its own
  // object.
  float truck_drag() const { return body(s.gp->Player)->drag(); }
  int stored(const std::string& key) { return platform.prefs.get_int(key); }
  void set_heading(float yaw) { s.gp->Player.get()->transform().set_euler({0, yaw, 0}); }

  // Must stay declared before s: members are initialised in declaration order and s is constructed
  // from platform. It is also destroyed after s for the same reason.
  Platform platform;
  LevelScene s;
  game::Player* truck = nullptr;     // on GamePlay.Player
  game::Player* level16 = nullptr;   // on player[16], the first vehicle of level 16
  game::Lifter* loader = nullptr;
  // Created ahead of add_truck(), which parents the load to the same vehicle, so these two come
  // before the load in creation order.
  engine::ObjectRef truck_child0, truck_child1;

 private:
  // Objects made by any other route miss objects_ and are not brought to life by start().
  engine::ObjectRef make(const std::string& name, bool active = true, engine::ObjectRef parent = {}) {
    engine::ObjectRef o = s.e.world().create(name, parent);
    o.get()->set_active(active);
    objects_.push_back(o);
    return o;
  }
  std::vector<engine::ObjectRef> list(const std::string& name, int count, bool active) {
    std::vector<engine::ObjectRef> out;
    for (int i = 0; i < count; ++i) out.push_back(make(name + std::to_string(i), active));
    return out;
  }
  engine::CRef<engine::Animator> animated(const std::string& name, bool enabled = true) {
    engine::ObjectRef o = make(name);
    o.get()->add_component<engine::Animator>()->set_enabled(enabled);
    return engine::CRef<engine::Animator>(o);
  }
  // The texture name "scene" differs from "ground3", "cement" and "gravel" given to the truck, so
  // a test can tell a replaced material from an untouched one.
  engine::ObjectRef textured(const std::string& name) {
    engine::ObjectRef o = make(name);
    o.get()->add_component<engine::MeshRenderer>()->material().main_texture = "scene";
    return o;
  }

  // Turns a bare vehicle object into a working dump truck with its own set of props; the name
  // prefix keeps the props of the two trucks apart. The loader must have its Lifter by now,
  // because WheelLoader refers to it, which is why build() adds that first.
  game::Player* add_truck(const engine::ObjectRef& vehicle, const std::string& name) {
    engine::GameObject& v = *vehicle.get();
    v.set_tag("Player");
    v.add_component<engine::RigidBody>()->set_drag(0.05f);
    v.add_component<engine::BoxCollider>();
    auto* p = v.add_component<game::Player>();
    p->game = engine::CRef<game::GamePlay>(s.gp->object_ref());
    p->WheelLoader = engine::CRef<game::Lifter>(s.gp->Loader);
    p->Ground3 = "ground3";
    p->Cement = "cement";
    p->Gravel = "gravel";
    p->TruckAni = animated(name + "DumpBody");
    p->rawmat = animated(name + "rawmat", false);
    p->forklifter = animated(name + "forklifter", false);
    p->rawmaterial = list(name + "rawmaterial", 4, false);
    // Each level gets its own pose, so a truck placed with the wrong index is caught by its x:
    // level 5 gives 15, level 6 gives 18. GamePlay.complete_pos runs the other way (level 5 gives
    // -25, yaw 120 instead of 200), so mixing up the two lists shows too.
    for (int L = 0; L < 20; ++L) {
      engine::ObjectRef pose = make(name + "truckpos" + std::to_string(L));
      pose.get()->transform().set_position({3.0f * L, 0.5f, 70});
      pose.get()->transform().set_euler({0, 200, 0});
      p->truckpos.push_back(pose);
    }
    // The first is shown and the second hidden, so a swap changes both.
    p->cement = {make(name + "cement0"), make(name + "cement1", false)};
    p->Arrows = {make(name + "Arrows0"), make(name + "Arrows1", false)};
    for (int i = 0; i < 4; ++i) p->sand.push_back(animated(name + "sand" + std::to_string(i), false));
    p->stonicPlan = make(name + "stonicPlan", false);
    p->Dump = animated(name + "Dump").object();
    p->DumpDust = make(name + "DumpDust", false);
    // Unlike the other props, the load is a child of the vehicle and moves with it.
    p->RawMaterial = make(name + "Load", true, vehicle);
    return p;
  }

  void build() {
    game::GamePlay& g = *s.gp;
    g.ShowParking = list("ShowParking", 20, false);
    g.CompleteParking = list("CompleteParking", 20, true);
    g.Parking = list("Parking", 20, true);
    g.Arrow = list("Arrow", 20, true);
    g.Arrow3 = list("Arrow3", 20, false);
    g.RawMaterial1 = list("RawMaterial1_", 20, false);
    g.MapArrow1 = list("MapArrow1_", 20, true);
    g.MapArrow2 = list("MapArrow2_", 20, false);
    g.excavator = {make("Excavator"), make("ExcavatorWorking", false)};
    g.cam = list("Cam", 4, false);
    g.cam[3].set_active(true);
    for (int L = 0; L < 20; ++L) {
      engine::ObjectRef pose = make("CompletePos" + std::to_string(L));
      pose.get()->transform().set_position({-5.0f * L, 0.5f, 90});
      pose.get()->transform().set_euler({0, 120, 0});
      g.complete_pos.push_back(pose);
    }
    g.Cube = make("Cube");
    g.Waterfall = make("Waterfall", false);
    g.Button1 = make("Button1", false);
    g.Button2 = make("Button2", false);
    g.Rocks = make("Rocks", false);
    g.Rocks1 = make("Rocks1");
    g.Bricks1 = make("Bricks1", false);
    g.CtrlBTN = make("CtrlBTN");
    g.DummyTruck = make("DummyTruck");
    g.L17Part2 = make("L17Part2", false);
    g.Stuff1 = make("Stuff1");
    g.Stuff2 = make("Stuff2");
    g.excavator1 = engine::CRef<engine::Animator>(g.excavator[1]);
    g.excavator[1].get()->add_component<engine::Animator>()->set_enabled(false);
    g.bumpback = animated("Bumper");
    // Raw1 is already there from LevelScene and only needs a renderer; Raw2 to Raw4 are made here.
    g.Raw1.get()->add_component<engine::MeshRenderer>()->material().main_texture = "scene";
    g.Raw2 = textured("Raw2");
    g.Raw3 = textured("Raw3");
    g.Raw4 = textured("Raw4");

    loader = g.Loader.get()->add_component<game::Lifter>();
    loader->DArrow1 = make("LoaderArrow", false);
    loader->Ground = textured("LoaderGround");
    loader->RawMaterial = textured("LoaderRawMaterial");
    loader->RawMaterial1 = textured("LoaderRawMaterial1");

    truck_child0 = make("TruckChild0", false, g.Player);
    truck_child0.get()->add_component<engine::Animator>()->set_enabled(false);
    truck_child1 = make("TruckChild1", false, g.Player);
    truck = add_truck(g.Player, "Truck");
    level16 = add_truck(s.level16_vehicle, "CementTruck");
    // Set last, once add_truck() has put the Player component on this object.
    g.p = engine::CRef<game::Player>(g.Player);
  }

  std::vector<engine::ObjectRef> objects_;
};

}  // namespace test
