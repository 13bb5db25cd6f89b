// The level props (plough, stone exit, water plane) and the visual effects
// (arrow chase, texture scroll, object turn), on small scenes of their own.
// The props hear their trigger events from a real physics world where the
// motion matters, and directly where only the handler's logic does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/frontend/LevelSelection.h"
#include "game/props/Arrow.h"
#include "game/props/OffsetScript.h"
#include "game/props/camerarotator.h"
#include "game/props/plough.h"
#include "game/props/stoneexit.h"
#include "game/props/waterplane.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class Props : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_log_quiet(true);
    physics.install(e);
    game::register_game_types(e.types());
  }

  // An object made live at once (as if shown at run time).
  engine::ObjectRef spawn(const std::string& name, const std::string& tag = "Untagged", bool active = true) {
    engine::ObjectRef o = e.world().create(name);
    o.get()->set_tag(tag);
    o.get()->set_active(active);
    pending_.push_back(o);
    return o;
  }
  // Objects given components after spawn() come to life together here.
  void live() {
    e.world().bring_to_life(pending_);
    pending_.clear();
  }
  engine::BoxCollider* box(const engine::ObjectRef& o, engine::Vec3 size, bool trigger) {
    auto* b = o.get()->add_component<engine::BoxCollider>();
    b->size = size;
    b->is_trigger = trigger;
    return b;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
  }
  void run_until(double t) {
    while (e.time().time < t - 1e-9) e.frame(kFrame);
  }
  bool shown(const engine::ObjectRef& o) const { return o.active_in_hierarchy(); }

  engine::Engine e;
  engine::PhysicsWorld physics;  // after the engine: goes first
  std::vector<engine::ObjectRef> pending_;
};

// ---- plough ----

// A plough volume on a kinematic carrier drives along a row of road pieces.
class PloughRun : public Props {
 protected:
  void build(int level, const std::string& piece_tag = "Road") {
    game::LevelSelection::LevelNo = level;
    carrier = spawn("Plough");
    carrier.get()->transform().set_position({0, 0.5f, -6});
    auto* rb = carrier.get()->add_component<engine::RigidBody>();
    rb->set_kinematic(true);
    rb->set_use_gravity(false);
    box(carrier, {3, 1, 1}, true);
    carrier.get()->add_component<game::plough>();
    for (int i = 0; i < 3; ++i) {
      engine::ObjectRef piece = spawn("Road" + std::to_string(i), piece_tag);
      piece.get()->transform().set_position({0, 0.05f, static_cast<float>(i * 4)});
      piece.get()->add_component<engine::MeshRenderer>()->set_enabled(false);
      box(piece, {3, 0.1f, 2}, true);
      pieces.push_back(piece);
    }
    live();
    frames(2);
  }
  // Moves the plough to z, one physics step at a time.
  void drive_to(float z) {
    while (carrier.get()->transform().position().z < z) {
      engine::Vec3 p = carrier.get()->transform().position();
      carrier.get()->transform().set_position({p.x, p.y, p.z + 0.25f});
      frames(1);
    }
    frames(2);
  }
  bool drawn(int i) const { return pieces[static_cast<size_t>(i)].get()->get_component<engine::MeshRenderer>()->enabled(); }

  engine::ObjectRef carrier;
  std::vector<engine::ObjectRef> pieces;
};

TEST_F(PloughRun, RevealLevelsLayEachPieceOnceThePloughHasPassedIt) {
  for (int level : {13, 18, 19}) {
    SCOPED_TRACE(level);
    pieces.clear();
    build(level);
    drive_to(2);  // past piece 0, short of piece 1
    EXPECT_TRUE(drawn(0));
    EXPECT_FALSE(drawn(1));
    EXPECT_FALSE(drawn(2));
    drive_to(14);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(drawn(i)) << i;
      EXPECT_TRUE(shown(pieces[static_cast<size_t>(i)])) << i;
    }
    for (auto& p : pieces) p.destroy();
    carrier.destroy();
    frames(1);
  }
}

TEST_F(PloughRun, RevealWaitsOneFrameAfterTheExit) {
  build(13);
  // Straight to the handler: the piece shows on the next frame, not at once.
  game::plough* pl = carrier.get()->get_component<game::plough>();
  auto* collider = pieces[2].get()->get_component<engine::BoxCollider>();
  pl->on_trigger_exit(*collider);
  EXPECT_FALSE(drawn(2));
  frames(1);
  EXPECT_TRUE(drawn(2));
  // A second exit simply lays it again.
  pl->on_trigger_exit(*collider);
  frames(1);
  EXPECT_TRUE(drawn(2));
  EXPECT_TRUE(collider->enabled());
}

TEST_F(PloughRun, RemoveLevelsClearThePiecesAway) {
  for (int level : {10, 11}) {
    SCOPED_TRACE(level);
    pieces.clear();
    build(level);
    drive_to(2);
    EXPECT_FALSE(shown(pieces[0]));
    EXPECT_TRUE(shown(pieces[1]));
    drive_to(14);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(shown(pieces[static_cast<size_t>(i)])) << i;
      EXPECT_FALSE(drawn(i)) << i;  // cleared, not laid
    }
    for (auto& p : pieces) p.destroy();
    carrier.destroy();
    frames(1);
  }
}

TEST_F(PloughRun, OtherLevelsAndOtherTagsChangeNothing) {
  struct Case {
    int level;
    const char* tag;
  };
  for (Case c : {Case{12, "Road"}, Case{0, "Road"}, Case{13, "road"}, Case{10, "rock"}}) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.tag);
    pieces.clear();
    build(c.level, c.tag);
    drive_to(14);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(shown(pieces[static_cast<size_t>(i)])) << i;
      EXPECT_FALSE(drawn(i)) << i;
    }
    for (auto& p : pieces) p.destroy();
    carrier.destroy();
    frames(1);
  }
}

// ---- stone exit ----

class StoneExit : public Props {
 protected:
  void SetUp() override {
    Props::SetUp();
    exit_ = spawn("StoneExit");
    box(exit_, {10, 4, 10}, true);
    se = exit_.get()->add_component<game::stoneexit>();
    engine::ObjectRef label = spawn("RocksLeft");
    text = label.get()->add_component<engine::Text>();
    text->text = "12";
    se->damage = engine::CRef<engine::Text>(label);
    panel = spawn("CompletePanel", "Untagged", false);
    se->compltepanel = panel;
    rock = spawn("Rock", "rock");
    rock_box = box(rock, {1, 1, 1}, false);
    stick = spawn("Stick", "Untagged");
    stick_box = box(stick, {1, 1, 1}, false);
    live();
  }
  engine::ObjectRef exit_, panel, rock, stick;
  game::stoneexit* se = nullptr;
  engine::Text* text = nullptr;
  engine::BoxCollider* rock_box = nullptr;
  engine::BoxCollider* stick_box = nullptr;
};

TEST_F(StoneExit, CountsDownToZeroShowsThePanelOnceAndGoesOnBelow) {
  EXPECT_EQ(se->daamge, 12);
  for (int i = 1; i <= 11; ++i) se->on_trigger_exit(*rock_box);
  EXPECT_EQ(text->text, "1");
  EXPECT_FALSE(shown(panel));
  se->on_trigger_exit(*rock_box);
  EXPECT_EQ(text->text, "0");
  EXPECT_TRUE(shown(panel));

  panel.set_active(false);  // the panel fires on the way to 0 only
  se->on_trigger_exit(*rock_box);
  EXPECT_EQ(se->daamge, -1);
  EXPECT_EQ(text->text, "-1");
  EXPECT_FALSE(shown(panel));
}

TEST_F(StoneExit, OnlyRocksCount) {
  se->on_trigger_exit(*stick_box);
  EXPECT_EQ(se->daamge, 12);
  EXPECT_EQ(text->text, "12");  // untouched
}

TEST_F(StoneExit, ARockPushedOutOfTheAreaCountsEachTimeItLeaves) {
  auto* body = rock.get()->add_component<engine::RigidBody>();
  body->set_kinematic(true);
  auto move = [&](float x) {
    rock.get()->transform().set_position({x, 0, 0});
    frames(3);
  };
  move(0);
  move(20);  // out
  EXPECT_EQ(se->daamge, 11);
  move(0);   // back in: nothing
  EXPECT_EQ(se->daamge, 11);
  move(-20);  // out again
  EXPECT_EQ(se->daamge, 10);
  EXPECT_EQ(text->text, "10");
}

// ---- water plane ----

class WaterPlane : public Props {
 protected:
  void SetUp() override {
    Props::SetUp();
    water = spawn("WaterPlane");
    box(water, {8, 2, 8}, true);
    wp = water.get()->add_component<game::waterplane>();
    for (int i = 0; i < 5; ++i) planes.push_back(spawn("Plane" + std::to_string(i), "Untagged", false));
    wp->plane = planes;
    live();
  }
  // A truck part with the tag, driven into the volume by the physics world.
  void drive_in(const std::string& tag) {
    truck = spawn("Truck", tag);
    truck.get()->transform().set_position({0, 0, -20});
    truck.get()->add_component<engine::RigidBody>()->set_kinematic(true);
    box(truck, {2, 2, 4}, false);
    live();
    frames(2);
    truck.get()->transform().set_position({0, 0, 0});
  }
  engine::ObjectRef water, truck;
  std::vector<engine::ObjectRef> planes;  // the component goes with its object
  game::waterplane* wp = nullptr;
};

TEST_F(WaterPlane, TheTruckShowsFourPlanesAndTheVolumeIsGoneFromTheNextFrame) {
  drive_in("PlayerTruck");
  // Step until the entry: then the planes are up in that same frame and the
  // water plane still exists until the frame's end.
  while (!shown(planes[0])) {
    ASSERT_FALSE(water.empty());
    e.frame(kFrame);
    ASSERT_LT(e.time().time, 2.0);
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(shown(planes[static_cast<size_t>(i)])) << i;
  EXPECT_FALSE(shown(planes[4]));  // past the fourth: untouched
  EXPECT_TRUE(water.empty());         // the frame ended
}

TEST_F(WaterPlane, RemovalTakesEffectAtTheEndOfTheFrame) {
  engine::ObjectRef part = spawn("Part", "PlayerTruck");
  auto* collider = box(part, {1, 1, 1}, false);
  live();
  wp->on_trigger_enter(*collider);
  EXPECT_FALSE(water.empty());
  EXPECT_TRUE(shown(planes[3]));
  frames(1);
  EXPECT_TRUE(water.empty());
}

TEST_F(WaterPlane, ThePlayerTagDoesNothing) {
  drive_in("Player");
  frames(30);
  EXPECT_FALSE(water.empty());
  for (auto& p : planes) EXPECT_FALSE(shown(p));
}

// ---- visual effects ----

class ArrowChase : public Props {
 protected:
  // Pieces start 1 and 3 shown, 2 hidden, so that "kept as the scene gave them" shows.
  game::Arrow* build(float speed, bool active = true) {
    root = spawn("GuideArrow", "Untagged", active);
    for (int i = 0; i < 3; ++i) pieces.push_back(spawn("Piece" + std::to_string(i), "Untagged", i != 1));
    auto* a = root.get()->add_component<game::Arrow>();
    a->Arrow1 = pieces[0];
    a->Arrow2 = pieces[1];
    a->Arrow3 = pieces[2];
    a->Speed = speed;
    live();
    return a;
  }
  int lit() const {
    int which = 0;
    for (int i = 0; i < 3; ++i)
      if (shown(pieces[static_cast<size_t>(i)])) which = which * 10 + i + 1;
    return which;
  }
  engine::ObjectRef root;
  std::vector<engine::ObjectRef> pieces;
};

TEST_F(ArrowChase, PiecesLightOneTwoThreeInTurnEachForSpeedSeconds) {
  build(0.5f);
  frames(1);  // start
  const double t0 = e.time().time - kFrame;  // the first frame's time counts from its start
  run_until(t0 + 0.45);
  EXPECT_EQ(lit(), 13);  // as the scene had them
  const int expected[] = {1, 2, 3, 1, 2, 3};
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    run_until(t0 + 0.5 * (step + 1) + 0.05);
    EXPECT_EQ(lit(), expected[step]);
    run_until(t0 + 0.5 * (step + 2) - 0.05);
    EXPECT_EQ(lit(), expected[step]);
  }
}

TEST_F(ArrowChase, StartingWhilePausedResumesTheGame) {
  build(0.2f, false);
  e.time().time_scale = 0;
  frames(2);
  EXPECT_EQ(e.time().time_scale, 0);
  root.set_active(true);  // first shown while paused
  frames(1);
  EXPECT_EQ(e.time().time_scale, 1);
}

TEST_F(ArrowChase, HidingEndsTheChaseForGood) {
  build(0.2f);
  frames(1);
  run_until(e.time().time + 0.25);
  EXPECT_EQ(lit(), 1);
  root.set_active(false);
  frames(60);
  root.set_active(true);
  frames(60);
  EXPECT_EQ(lit(), 1);
}

TEST_F(Props, TextureScrollFollowsTheGameClock) {
  engine::ObjectRef a = spawn("BeltA");
  auto* ra = a.get()->add_component<engine::MeshRenderer>();
  a.get()->add_component<game::OffsetScript>();
  engine::ObjectRef b = spawn("BeltB");
  auto* rb = b.get()->add_component<engine::MeshRenderer>();
  auto* late = b.get()->add_component<game::OffsetScript>();
  late->set_enabled(false);
  engine::ObjectRef plain = spawn("SameMaterialNoScroll");
  auto* rp = plain.get()->add_component<engine::MeshRenderer>();
  live();

  frames(120);  // 2 s
  EXPECT_NEAR(ra->texture_offset("_MainTex").y, e.time().time * 0.5, 1e-5);
  EXPECT_EQ(ra->texture_offset("_MainTex").x, 0);
  EXPECT_EQ(rb->texture_offset("_MainTex").y, 0);
  late->set_enabled(true);  // started later, same offset in the same frame
  frames(1);
  EXPECT_EQ(rb->texture_offset("_MainTex").y, ra->texture_offset("_MainTex").y);
  EXPECT_EQ(rp->texture_offset("_MainTex").y, 0);

  // Paused: the offset stands; resumed: it goes on from the clock.
  const float paused_at = ra->texture_offset("_MainTex").y;
  e.time().time_scale = 0;
  frames(30);
  EXPECT_EQ(ra->texture_offset("_MainTex").y, paused_at);
  e.time().time_scale = 1;
  frames(60);
  EXPECT_NEAR(ra->texture_offset("_MainTex").y, e.time().time * 0.5, 1e-5);
  EXPECT_NEAR(ra->texture_offset("_MainTex").y, paused_at + 0.5, 1e-3);
}

TEST_F(Props, RotatorTurnsAboutItsOwnUpAxisAtSpeedDegreesPerSecond) {
  engine::ObjectRef rig = spawn("CameraRig");
  rig.get()->add_component<game::camerarotator>()->speed = 30;
  engine::ObjectRef tilted = spawn("TiltedRig");
  tilted.get()->transform().set_euler({20, 0, 10});
  tilted.get()->add_component<game::camerarotator>()->speed = -45;
  engine::ObjectRef idle = spawn("Idle");
  idle.get()->add_component<game::camerarotator>();
  live();
  const engine::Vec3 up_before = tilted.get()->transform().up();
  frames(60);
  const double turned = 30 * e.time().time;
  EXPECT_NEAR(rig.get()->transform().yaw(), turned, 0.05);
  EXPECT_NEAR(rig.get()->transform().pitch(), 0, 0.05);
  // A tilted rig turns about its own up axis, which therefore stays put.
  const engine::Vec3 up_after = tilted.get()->transform().up();
  EXPECT_NEAR(up_after.x, up_before.x, 1e-4);
  EXPECT_NEAR(up_after.y, up_before.y, 1e-4);
  EXPECT_NEAR(up_after.z, up_before.z, 1e-4);
  EXPECT_NEAR(idle.get()->transform().yaw(), 0, 1e-4);

  e.time().time_scale = 0;
  const float yaw = rig.get()->transform().yaw();
  frames(30);
  EXPECT_EQ(rig.get()->transform().yaw(), yaw);
}

}  // namespace
