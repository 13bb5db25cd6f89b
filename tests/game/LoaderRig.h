// A wheel loader built in code on top of the level controller's test scene: the
// loader's root (rigid body and Lifter), its boom with the bucket, linkage and
// joint targets, and every task object and list the loader's task reads, plus
// the level controller's members that the task reaches.
//
//   Platform platform;
//   LoaderRig rig(platform, 1);        // level index 1
//   rig.hold(&game::Lifter::StandUpFunction, 60);
//   EXPECT_NEAR(rig.pitch(rig.stand), 350.85f, 0.01f);
#pragma once
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "LevelFixture.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicles/Lifter.h"

namespace test {

class LoaderRig {
 public:
  // `stand_pitch`: the boom's reading at rest; `bucket_pitch`: the bucket's world reading.
  LoaderRig(Platform& p, int level, float stand_pitch = 4, float bucket_pitch = 6) : s(p) {
    s.start(level);
    build(stand_pitch, bucket_pitch);
    frame();  // the loader's start()
  }

  void frame() { s.e.frame(LevelScene::kFrame); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Holds one of the four arm controls for n frames, then releases it.
  void hold(void (game::Lifter::*control)(bool), int n) {
    (lifter->*control)(true);
    frames(n);
    (lifter->*control)(false);
  }
  float pitch(const engine::ObjectRef& o) const { return o.get()->transform().rotation().pitch_degrees(); }
  // Sets a part's world reading (no roll, no yaw).
  void set_pitch(const engine::ObjectRef& o, float reading) { o.get()->transform().set_euler({reading, 0, 0}); }

  // A trigger volume of the scene, tagged, for enter and exit events.
  engine::Collider& volume(const std::string& tag) {
    engine::ObjectRef v = s.e.world().spawn("Volume_" + tag);
    v.get()->set_tag(tag);
    auto* c = v.get()->add_component<engine::BoxCollider>();
    c->is_trigger = true;
    return *c;
  }
  void enter(const std::string& tag) { lifter->on_trigger_enter(volume(tag)); }
  void exit(const std::string& tag) { lifter->on_trigger_exit(volume(tag)); }

  // Curls the bucket until the pick check has run with the bucket in the scoop band.
  void scoop() {
    lifter->GraberUpFunction(true);
    for (int i = 0; i < 2000 && !(pitch(graber) >= 320 && pitch(graber) < 359); ++i) frame();
    lifter->GraberUpFunction(false);
  }

  bool shown(const engine::ObjectRef& o) const { return o.active_in_hierarchy(); }
  bool param(const engine::ObjectRef& animator_object, const char* name) const {
    return animator_object.get()->get_component<engine::Animator>()->get_bool(name);
  }
  float drag() const { return root.get()->get_component<engine::RigidBody>()->drag(); }

  LevelScene s;
  game::Lifter* lifter = nullptr;
  engine::ObjectRef root, stand, graber, stand1, joint, target, target1;
  engine::ObjectRef truck_bed;  // parent of RawMaterial and RawMaterial1
  engine::ObjectRef excavator2;

 private:
  engine::ObjectRef make(const std::string& name, bool active = true, engine::ObjectRef parent = {}) {
    engine::ObjectRef o = s.e.world().spawn(name, parent);
    o.get()->set_active(active);
    return o;
  }
  std::vector<engine::ObjectRef> list(const std::string& name, bool active = false) {
    std::vector<engine::ObjectRef> out;
    for (int i = 0; i < 20; ++i) out.push_back(make(name + std::to_string(i), active));
    return out;
  }
  engine::ObjectRef animated(const std::string& name, bool active = true, engine::ObjectRef parent = {}) {
    engine::ObjectRef o = make(name, active, parent);
    o.get()->add_component<engine::Animator>();
    return o;
  }

  void build(float stand_pitch, float bucket_pitch) {
    auto& gp = *s.gp;
    gp.Parking = list("Parking", true);
    gp.Arrow3 = list("Arrow3");
    gp.Cube = make("Cube");
    gp.LoaderBtn = make("LoaderBtn");
    excavator2 = animated("Excavator2");
    gp.excavator2 = engine::CRef<engine::Animator>(excavator2);

    root = make("Loader");
    root.get()->add_component<engine::RigidBody>();
    lifter = root.get()->add_component<game::Lifter>();
    stand = make("Stand", true, root);
    stand.get()->transform().set_local_position({0, 1.8f, 1.0f});
    stand.get()->transform().set_local_euler({stand_pitch, 0, 0});
    graber = make("Graber", true, stand);
    graber.get()->transform().set_local_position({0, -0.3f, 2.7f});
    set_pitch(graber, bucket_pitch);
    stand1 = make("GraberStand1", true, stand);
    stand1.get()->transform().set_local_position({0, 0.3f, 2.0f});
    joint = make("GraberJoint", true, stand);
    joint.get()->transform().set_local_position({0, 0.5f, 2.2f});
    target = make("GraberjointTarget", true, graber);
    target.get()->transform().set_local_position({0, 0.9f, -0.4f});
    target1 = make("GraberjointTarget1", true, graber);
    target1.get()->transform().set_local_position({0, 0.6f, -0.6f});

    auto& l = *lifter;
    l.Stand = stand;
    l.Graber = graber;
    l.GraberStand1 = stand1;
    l.GraberJoint = joint;
    l.GraberjointTarget = target;
    l.GraberjointTarget1 = target1;
    l.Ground = animated("Ground", false, graber);
    l.GSoil = engine::CRef<engine::Animator>(l.Ground);
    for (int i = 0; i < 20; ++i) l.Soil.emplace_back(animated("Pile" + std::to_string(i)));
    truck_bed = make("TruckBed");
    l.RawMaterial = make("RawMaterial", false, truck_bed);
    l.RawMaterial1 = make("RawMaterial1", false, truck_bed);
    l.RawM1 = make("RawM1", false);
    l.RawM2 = make("RawM2", false);
    l.C1 = make("C1");
    l.C2 = make("C2", false);
    l.C3 = make("C3", false);
    l.Truck = make("Truck");
    l.DArrow1 = make("DArrow1");
    l.DArrow2 = make("DArrow2", false);
    l.pick2 = make("Pick2Volume", false);
    l.SArrow = list("LoaderSArrow", true);
    l.Arrow1 = list("Arrow1");
    l.Arrow2 = list("Arrow2");
    l.Dust = list("Dust");
    l.Dust1 = list("Dust1_");
    l.Dust2 = list("Dust2_");
    l.Dust3 = list("Dust3_");
    l.Dust4 = list("Dust4_");
    l.Dust5 = list("Dust5_");
    l.game = engine::CRef<game::GamePlay>(s.gp->object_ref());
  }
};

}  // namespace test
