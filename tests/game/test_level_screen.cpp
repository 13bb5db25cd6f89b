// The level screen's own controls: the engine start of each level, the overlay
// and clean-up controls, the belts, and the hand-over from the loader's
// cut-scene back to the truck (OkSceen), each step checked around its time.
#include <gtest/gtest.h>

#include "TruckFixture.h"

namespace {

// The truck task's scene, plus what the loader's cut-scene reaches on the loader.
struct ScreenScene : test::TruckScene {
  // Fills in what OkSceen reaches on the loader. The starting states are chosen so that a step
  // leaves a trace: SArrow starts shown and must go, Arrow2 starts hidden and must come.
  ScreenScene() {
    loader->Controls = object("LoaderControls", true);
    loader->LoadingAnimation = object("LoadingAnimation", false);
    loader->L1sceenCam = object("LoaderCutCam", false);
    // One entry for each of the 20 levels, so the started level can index both lists and its
    // neighbours can show that they were left alone.
    for (int L = 0; L < 20; ++L) {
      loader->SArrow.push_back(object("LoaderSArrow" + std::to_string(L), true));
      loader->Arrow2.push_back(object("LoaderArrow2_" + std::to_string(L), false));
    }
    // The base class has built the scene by now, so gp().Loader can be used to point ins at the
    // loader's Lifter.
    gp().ins = engine::CRef<game::Lifter>(gp().Loader);
  }
  // Sets the active state explicitly, so no test depends on the state in which a spawned object
  // begins.
  engine::ObjectRef object(const std::string& name, bool active) {
    engine::ObjectRef o = s.e.world().spawn(name);
    o.set_active(active);
    return o;
  }
};

// Returns a count and not just presence, because each engine start in level 3 adds another
// collider to the same plane.
size_t box_colliders(const engine::ObjectRef& o) { return o.get()->get_components<engine::BoxCollider>().size(); }

// Dereferences the RigidBody without a check, so the object must have one; the same holds for
// make_kinematic.
bool kinematic(const engine::ObjectRef& o) { return o.get()->get_component<engine::RigidBody>()->is_kinematic(); }

void make_kinematic(const engine::ObjectRef& o) { o.get()->get_component<engine::RigidBody>()->set_kinematic(true); }

}  // namespace

TEST(LevelScreen, EngineStartInLevelThreeOpensTheGroundAndBringsThePanelAfterTwoSeconds) {
  ScreenScene t;
  t.start(3);
  auto& gp = t.gp();
  auto& s = t.s;
  const double t0 = s.now();
  gp.EngineStartBTN();

  // This has to stop the test on failure, as the lines below dereference the collider.
  ASSERT_EQ(box_colliders(gp.TFPlane), 1u);
  auto* box = gp.TFPlane.get()->get_component<engine::BoxCollider>();
  EXPECT_FLOAT_EQ(box->size.x, 10);  // fitted to the plane it makes solid
  EXPECT_FLOAT_EQ(box->size.z, 10);
  EXPECT_TRUE(s.shown(gp.Rocks));
  EXPECT_TRUE(s.shown(gp.ShowParking[3]));
  // The railway belongs to the engine start of level 6 and must not come with level 3's objects.
  EXPECT_FALSE(s.shown(gp.Railway));

  s.run_until(t0 + 1.95);
  EXPECT_FALSE(s.shown(gp.BlackPanel[3]));
  EXPECT_EQ(s.interstitials(), 0);
  s.run_until(t0 + 2.05);
  EXPECT_TRUE(s.shown(gp.BlackPanel[3]));
  EXPECT_EQ(s.interstitials(), 1);

  // A second press: a second collider and a second advertisement.
  const double t1 = s.now();
  gp.EngineStartBTN();
  EXPECT_EQ(box_colliders(gp.TFPlane), 2u);
  s.run_until(t1 + 2.05);
  EXPECT_EQ(s.interstitials(), 2);
}

TEST(LevelScreen, EngineStartInLevelSixSwapsTheWallForTheRailway) {
  ScreenScene t;
  t.start(6);
  auto& gp = t.gp();
  auto& s = t.s;
  gp.EngineStartBTN();
  // The wall is opened by disabling its collider, not by removing it, so the component must still
  // be there to be read.
  EXPECT_FALSE(gp.Cube1.get()->get_component<engine::BoxCollider>()->enabled());
  EXPECT_EQ(box_colliders(gp.TFPlane), 1u);
  EXPECT_TRUE(s.shown(gp.Bricks));
  EXPECT_TRUE(s.shown(gp.Railway));
  EXPECT_TRUE(s.shown(gp.ShowParking[6]));
  EXPECT_FALSE(s.shown(gp.Rocks));
  s.run(2.1);
  EXPECT_TRUE(s.shown(gp.BlackPanel[6]));
  EXPECT_EQ(s.interstitials(), 1);
}

// Level 1 only brings its panel; 9 shows its target and nothing later; the
// others do nothing at all.
TEST(LevelScreen, EngineStartInTheOtherLevels) {
  // What one engine start must bring: panel stands for the level's black panel and the single
  // advertisement that comes with it, target for its ShowParking entry.
  struct Case {
    int level;
    bool panel;
    bool target;
  };
  for (Case c : {Case{1, true, false}, Case{9, false, true}, Case{0, false, false}, Case{8, false, false},
                 Case{12, false, false}}) {
    SCOPED_TRACE(c.level);
    // A fresh scene for each case, so neither shown objects nor the advertisement count carry over
    // from the level before.
    ScreenScene t;
    t.start(c.level);
    auto& gp = t.gp();
    auto& s = t.s;
    gp.EngineStartBTN();
    // The target is read before any time has run, as it comes with the press itself; the panel is
    // read at 2.1 s, just past its two-second wait.
    EXPECT_EQ(s.shown(gp.ShowParking[c.level]), c.target);
    s.run(2.1);
    EXPECT_EQ(s.shown(gp.BlackPanel[c.level]), c.panel);
    EXPECT_EQ(s.interstitials(), c.panel ? 1 : 0);
    EXPECT_EQ(box_colliders(gp.TFPlane), 0u);
    EXPECT_TRUE(gp.Cube1.get()->get_component<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(s.shown(gp.Rocks) || s.shown(gp.Bricks) || s.shown(gp.Railway));
  }
}

TEST(LevelScreen, PanelDelayWaitsInGameTime) {
  ScreenScene t;
  t.start(1);
  auto& gp = t.gp();
  auto& s = t.s;
  const double t0 = s.now();
  gp.EngineStartBTN();
  s.run(1);
  gp.Pause();
  // One of the two seconds has passed when the pause begins. A delay counted in real time would
  // end during these five seconds and show the panel.
  s.run(5);
  EXPECT_FALSE(s.shown(gp.BlackPanel[1]));
  gp.Resume();
  // The clock of the scene stands still during the pause, so this moment is still ahead and the
  // wait has about one second left to run.
  s.run_until(t0 + 2.05);
  EXPECT_TRUE(s.shown(gp.BlackPanel[1]));
}

TEST(LevelScreen, TruckUpBringsTheSecondPanelOfLevelThreeAfterSevenSeconds) {
  // Level 4 is the contrast: the same call and the same wait, but neither panel nor advertisement
  // may come.
  for (int level : {3, 4}) {
    SCOPED_TRACE(level);
    ScreenScene t;
    t.start(level);
    auto& gp = t.gp();
    auto& s = t.s;
    const double t0 = s.now();
    gp.TruckUP();
    s.run_until(t0 + 6.95);
    EXPECT_FALSE(s.shown(gp.BlackPanel1[3]));
    s.run_until(t0 + 7.05);
    // Entry 3 is read in both rounds, so a call in level 4 must not bring level 3's panel either.
    EXPECT_EQ(s.shown(gp.BlackPanel1[3]), level == 3);
    EXPECT_EQ(s.interstitials(), level == 3 ? 1 : 0);
  }
}

TEST(LevelScreen, BtnupClearsBothObjectsAfterTwoSeconds) {
  ScreenScene t;
  t.start(16);
  auto& gp = t.gp();
  auto& s = t.s;
  const double t0 = s.now();
  gp.btnup();
  s.run_until(t0 + 1.95);
  // This also shows that both objects were there to begin with, without which the check after two
  // seconds would prove nothing.
  EXPECT_TRUE(s.shown(gp.Stuff1) && s.shown(gp.Stuff2));
  s.run_until(t0 + 2.05);
  EXPECT_FALSE(s.shown(gp.Stuff1) || s.shown(gp.Stuff2));
}

TEST(LevelScreen, OkDestroysTheSecondOverlayAndASecondPressDoesNothing) {
  ScreenScene t;
  t.start(5);
  auto& gp = t.gp();
  auto& s = t.s;
  gp.BlackPanel1[5].set_active(true);
  gp.Ok();
  s.run(0.02);  // removed at the end of the frame
  // The object is destroyed but its place in the list remains: entry 5 reads as empty and the
  // neighbours keep their indices.
  EXPECT_TRUE(gp.BlackPanel1[5].empty());
  EXPECT_FALSE(gp.BlackPanel1[4].empty());
  // Entry 5 is already empty now. The press must cope with that and must not go on to entry 6.
  gp.Ok();
  s.run(0.02);
  EXPECT_FALSE(gp.BlackPanel1[6].empty());
}

TEST(LevelScreen, BeltSwitchesOnTheScrollOfBothBelts) {
  ScreenScene t;
  t.start(2);
  auto& gp = t.gp();
  auto& s = t.s;
  // Entries 20 and 21 of player lie after the twenty level vehicles and are the two belts.
  auto scroll = [&](int i) { return gp.player[static_cast<size_t>(i)].get()->get_component<game::OffsetScript>(); };
  auto offset_v = [&](int i) {
    return gp.player[static_cast<size_t>(i)].get()->get_component<engine::MeshRenderer>()->texture_offset("_MainTex").y;
  };
  // A second passes with the scroll still off, so an offset of 0 shows that nothing moves before
  // belt() is called.
  s.run(1);
  EXPECT_EQ(offset_v(20), 0);
  gp.belt();
  EXPECT_TRUE(scroll(20)->enabled());
  EXPECT_TRUE(scroll(21)->enabled());
  s.run(0.1);
  // The offset follows the clock, not the time since belt(): with the clock at 1.1 s it is 0.55,
  // not the 0.05 that 0.1 s of scrolling would give.
  EXPECT_NEAR(offset_v(20), s.now() * 0.5, 1e-4);
  EXPECT_EQ(offset_v(20), offset_v(21));
}

// The hand-over in a level with no closing steps of its own.
TEST(LevelScreen, OkSceenHandsTheLevelBackToTheTruck) {
  ScreenScene t;
  t.start(2);
  auto& gp = t.gp();
  auto& s = t.s;
  auto& ins = *t.loader;
  // Shown by hand, so that the check one frame later can see it go.
  gp.Loader.set_active(true);
  make_kinematic(gp.player[2]);  // as the truck's first checkpoint left it
  auto* truck_sound = s.controller(gp.player[2]);
  const double t0 = s.now();
  gp.ok1();

  // At once: the loader's controls go.
  EXPECT_FALSE(s.shown(ins.Controls));
  EXPECT_TRUE(s.shown(gp.Loader));
  EXPECT_FALSE(s.shown(ins.LoadingAnimation));

  // Next frame: the cut-scene.
  s.run(1.0 / 60);
  EXPECT_TRUE(s.shown(ins.LoadingAnimation));
  EXPECT_FALSE(s.shown(gp.Loader));
  EXPECT_TRUE(s.shown(ins.L1sceenCam));

  // Just before the five seconds end nothing may have been handed back: the cut-scene camera is
  // on, the truck is still kinematic and the new target is hidden.
  s.run_until(t0 + 4.95);
  EXPECT_TRUE(s.shown(ins.L1sceenCam));
  EXPECT_TRUE(kinematic(gp.player[2]));
  EXPECT_FALSE(s.shown(gp.ShowParking[2]));

  // The cut-scene begins a frame after the call, so its end may fall slightly later than 5.0 s
  // after t0; the wider margin of 0.1 s allows for that.
  s.run_until(t0 + 5.1);
  EXPECT_FALSE(s.shown(ins.L1sceenCam));
  EXPECT_TRUE(s.shown(ins.Controls));  // hidden, then shown again at the end
  EXPECT_FALSE(s.shown(gp.Parking[2]));
  EXPECT_FALSE(s.shown(gp.Arrow[2]));
  EXPECT_FALSE(s.shown(ins.SArrow[2]));
  EXPECT_TRUE(s.shown(ins.Arrow2[2]));
  EXPECT_TRUE(s.shown(gp.ShowParking[2]));
  EXPECT_TRUE(s.shown(ins.DArrow1));
  EXPECT_TRUE(s.shown(gp.p.get()->RawMaterial));
  EXPECT_FALSE(s.shown(gp.Map1));
  EXPECT_FALSE(s.shown(ins.LoadingAnimation));
  // A kinematic body does not respond to forces, so the truck could not drive off if this flag
  // stayed set.
  EXPECT_FALSE(kinematic(gp.player[2]));
  EXPECT_TRUE(s.shown(gp.player[2]));
  EXPECT_FALSE(s.shown(gp.MapArrow1[2]));
  EXPECT_TRUE(s.shown(gp.MapArrow2[2]));
  EXPECT_TRUE(s.shown(gp.map));
  // The hand-over ends with a maximum volume of 1, not the 0.5 that the second checkpoint's
  // sequence sets.
  EXPECT_FLOAT_EQ(truck_sound->max_volume, 1);
  EXPECT_FALSE(s.shown(gp.Loader));  // the loader stays hidden
  // Only this level's entries change.
  EXPECT_TRUE(s.shown(gp.Parking[3]) && s.shown(gp.Arrow[3]) && s.shown(ins.SArrow[3]));
  EXPECT_FALSE(s.shown(ins.Arrow2[3]) || s.shown(gp.ShowParking[3]) || s.shown(gp.MapArrow2[3]));
}

TEST(LevelScreen, OkSceenRestartsTheTruckObject) {
  ScreenScene t;
  t.start(4);
  auto& gp = t.gp();
  auto& s = t.s;
  auto* counter = gp.player[4].get()->add_component<test::EnableCounter>();
  // Read after the counter was added, because adding it to an active object may already count as
  // one enable.
  const int before = counter->enables;
  gp.ok1();
  s.run(5.2);
  // The truck is shown both before and after, so visibility alone proves nothing; the one extra
  // enable shows that it was switched off and on again.
  EXPECT_EQ(counter->enables, before + 1);
  EXPECT_TRUE(s.shown(gp.player[4]));
}

// Level 16 has its own closing steps: the second truck gives way to the first,
// and the loader's controls stay on screen throughout.
TEST(LevelScreen, OkSceenInLevelSixteenHandsOverToTheFirstTruck) {
  ScreenScene t;
  t.start(16);
  auto& gp = t.gp();
  auto& s = t.s;
  auto& ins = *t.loader;
  gp.Loader.set_active(true);
  make_kinematic(gp.player[16]);
  const double t0 = s.now();
  gp.ok1();
  // Other levels hide these controls within the call itself, so this is the first point at which
  // level 16 differs.
  EXPECT_TRUE(s.shown(ins.Controls));
  s.run(1.0 / 60);
  EXPECT_FALSE(s.shown(gp.Loader));
  EXPECT_TRUE(s.shown(ins.L1sceenCam));
  EXPECT_TRUE(s.shown(ins.Controls));

  s.run_until(t0 + 5.1);
  EXPECT_FALSE(s.shown(ins.L1sceenCam));
  EXPECT_FALSE(s.shown(gp.Parking[16]));
  EXPECT_TRUE(s.shown(gp.ShowParking[16]));
  EXPECT_TRUE(s.shown(ins.DArrow1));
  EXPECT_TRUE(s.shown(gp.p.get()->RawMaterial));
  EXPECT_FALSE(s.shown(gp.Map1));
  EXPECT_FALSE(s.shown(ins.LoadingAnimation));
  // The second truck is released and gets its volume back, even though the next check finds it
  // hidden.
  EXPECT_FALSE(kinematic(gp.player[16]));
  EXPECT_FALSE(s.shown(gp.player[16]));
  // Entry 0 takes over, so the vehicle left on screen is not the one that belongs to the started
  // level.
  EXPECT_TRUE(s.shown(gp.player[0]));
  EXPECT_TRUE(s.shown(ins.Controls));
  EXPECT_TRUE(s.shown(gp.map));
  EXPECT_FLOAT_EQ(s.controller(gp.player[16])->max_volume, 1);
  // What only the other levels do.
  EXPECT_TRUE(s.shown(gp.Arrow[16]));
  EXPECT_TRUE(s.shown(ins.SArrow[16]));
  EXPECT_FALSE(s.shown(ins.Arrow2[16]));
  EXPECT_TRUE(s.shown(gp.MapArrow1[16]));
}
