// The dump truck's checkpoints: what each tagged volume does to the scene, the
// store and the truck, and the heading gates of "_Trigger2" and "_Trigger3".
#include <gtest/gtest.h>

#include <string>

#include "TruckFixture.h"

using test::LevelScene;
using test::TruckScene;

TEST(TruckCheckpoints, FinishPaysAndCompletesThreeSecondsLaterOnEveryEntry) {
  TruckScene t;
  t.start(5);
  auto& gp = t.gp();
  // Read before the entry, so that the 3 s are measured from the moment the volume is touched.
  const double t0 = t.s.now();
  engine::ObjectRef finish = t.enter("Finish");
  // The level mark and the cash are stored on entry, before the wait for the panel, so they do not
  // depend on the wait running to its end.
  EXPECT_EQ(t.stored("levels5"), 1);
  EXPECT_EQ(t.stored("TotalCash"), 1000) << "no stored cash counts as 0";
  EXPECT_FLOAT_EQ(t.truck_drag(), 3);
  EXPECT_FALSE(t.shown(gp.CompleteParking[5]));
  EXPECT_TRUE(t.shown(finish)) << "the volume stays";

  t.s.run_until(t0 + 2.95);
  EXPECT_FALSE(t.shown(gp.Panel[2]));
  t.s.run_until(t0 + 3.05);
  EXPECT_TRUE(t.shown(gp.Panel[2]));
  // The brake of 3 is released to 0 when the level completes, not to the 0.05 the truck had at the
  // start.
  EXPECT_FLOAT_EQ(t.truck_drag(), 0);

  // The first payment brought the cash to 1000, so this one makes 2000. The volume keeps no record
  // of having been used, and the brake goes on again.
  t.enter(finish);  // entered again: paid again
  EXPECT_EQ(t.stored("TotalCash"), 2000);
  EXPECT_FLOAT_EQ(t.truck_drag(), 3);
  for (int L = 0; L < 20; ++L) {
    if (L == 5) continue;
    EXPECT_EQ(t.stored("levels" + std::to_string(L)), 0) << L;
  }
}

TEST(TruckCheckpoints, FailDuringTheFinishWaitLeavesBothPanelsAndThePayment) {
  TruckScene t;
  // Cash from earlier play is stored before the level starts; the finish must add to it, 2500 +
  // 1000 = 3500, and not overwrite it.
  t.platform.prefs.set_int("TotalCash", 2500);
  t.start(0);
  auto& gp = t.gp();
  t.enter("Finish");
  t.s.run(1);
  t.enter("_Fail");
  EXPECT_TRUE(t.shown(gp.Panel[0]));
  EXPECT_FALSE(t.shown(gp.Panel[2]));
  // At 3.1 s after the finish the pending completion arrives as if nothing had failed. The failure
  // takes back neither the payment nor the level mark.
  t.s.run(2.1);
  EXPECT_TRUE(t.shown(gp.Panel[2]));
  EXPECT_TRUE(t.shown(gp.Panel[0]));
  EXPECT_EQ(t.stored("TotalCash"), 3500);
  EXPECT_EQ(t.stored("levels0"), 1);
}

TEST(TruckCheckpoints, HandOverToTheLoaderAndBack) {
  TruckScene t;
  t.start(2);
  auto& gp = t.gp();
  engine::ObjectRef first = t.enter("_Trigger");
  EXPECT_FALSE(t.shown(gp.Parking[2]));
  EXPECT_FALSE(t.shown(gp.Arrow[2]));
  EXPECT_TRUE(t.shown(gp.ShowParking[2]));
  EXPECT_TRUE(t.shown(t.loader->DArrow1));
  EXPECT_FALSE(t.shown(gp.Map1));
  EXPECT_TRUE(t.body(gp.Player)->is_kinematic());
  EXPECT_FALSE(t.shown(first)) << "the volume hides itself";
  EXPECT_TRUE(first.get() != nullptr) << "hidden, not destroyed";
  // The controller's hand-over waits 3 s of game time before it shows the black panel, so 3.3 s is
  // just long enough to see it through.
  t.s.run(3.3);  // the level controller's hand-over ran
  EXPECT_TRUE(t.shown(gp.BlackPanel[2]));
  EXPECT_TRUE(t.shown(gp.Loader));
  EXPECT_TRUE(t.body(gp.Player)->is_kinematic()) << "the truck waits, frozen, while the loader works";

  // Set by hand, so that the 0 found below can only come from "_Trigger1".
  t.body(gp.Player)->set_drag(3);
  t.enter("_Trigger1");
  EXPECT_FALSE(t.shown(gp.Cube));
  EXPECT_TRUE(t.shown(gp.Arrow3[2]));
  EXPECT_FALSE(t.shown(gp.SArrow[2]));
  EXPECT_TRUE(t.shown(gp.Map1));
  EXPECT_FALSE(t.shown(gp.MapArrow1[2]));
  EXPECT_TRUE(t.shown(gp.MapArrow2[2]));
  EXPECT_FLOAT_EQ(t.truck_drag(), 0);
  // The second black panel follows the return by about a second, checked just after it is due.
  t.s.run(1.05);
  EXPECT_TRUE(t.shown(gp.BlackPanel1[2]));
  // Parking and arrows are arrays with one entry per level, and the checkpoint may touch only the
  // entry of the level being played, here 2.
  for (int L = 0; L < 20; ++L) {
    if (L == 2) continue;
    EXPECT_TRUE(t.shown(gp.Parking[L]) && !t.shown(gp.Arrow3[L])) << L;
  }
}

TEST(TruckCheckpoints, HeadingGatesActFromYaw260On) {
  struct Case {
    const char* tag;
    int level;
    float yaw;
    bool acts;
  };
  // The limit is inclusive: 259.9 is refused and 260 passes, and headings up to 359 still act. A
  // heading of 90 is refused, as yaw runs from 0 to 360 and is not taken as a distance from 260.
  const Case cases[] = {
      {"_Trigger2", 0, 259.9f, false}, {"_Trigger2", 0, 260, true}, {"_Trigger2", 0, 300, true},
      {"_Trigger3", 3, 90, false},     {"_Trigger3", 3, 260, true}, {"_Trigger3", 6, 259.5f, false},
      {"_Trigger3", 6, 275, true},     {"_Trigger3", 7, 359, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " level " + std::to_string(c.level) + " yaw " + std::to_string(c.yaw));
    TruckScene t;
    t.start(c.level);
    auto& gp = t.gp();
    const int L = c.level;
    // Both start opposite to what an open gate leaves behind: it hides the first on every level
    // and shows the second on level 6. An unchanged state thus means that the gate refused.
    gp.ShowParking[L].set_active(true);
    gp.CompleteParking[L].set_active(false);
    // Has to come before the entry, because the gate judges the heading at that moment and does
    // not look again.
    t.set_heading(c.yaw);
    t.enter(c.tag);
    EXPECT_EQ(t.shown(gp.ShowParking[L]), !c.acts);
    EXPECT_EQ(t.shown(gp.Map1), !c.acts);
    EXPECT_FLOAT_EQ(t.truck_drag(), c.acts ? 3 : 0.05f);
    const bool trigger2 = std::string(c.tag) == "_Trigger2";
    // The controls give way to Button1 for "_Trigger2" and for "_Trigger3" on level 3. In the rows
    // with levels 6 and 7 the truck is braked but the controls stay.
    EXPECT_EQ(t.shown(gp.CtrlBTN), !(c.acts && (trigger2 || L == 3)));
    EXPECT_EQ(t.shown(gp.Button1), c.acts && (trigger2 || L == 3));
    // Level 3 swaps the rocks, level 6 the bricks; other levels neither.
    EXPECT_EQ(t.shown(gp.Rocks), c.acts && L == 3);
    EXPECT_EQ(t.shown(gp.Rocks1), !(c.acts && L == 3));
    EXPECT_EQ(t.shown(gp.BlackPanel1[6]), c.acts && L == 6);
    EXPECT_EQ(t.shown(gp.Bricks1), c.acts && L == 6);
    EXPECT_EQ(t.shown(gp.Bricks), L == 6 && !c.acts) << "level 6 shows the bricks at set-up";
    EXPECT_EQ(t.shown(gp.CompleteParking[L]), c.acts && L == 6);
    // Just past the 2 s delay. A refused gate started no delay, so its drag must still be 0.05
    // rather than 0.
    t.s.run(2.05);
    EXPECT_FLOAT_EQ(t.truck_drag(), c.acts ? 0 : 0.05f) << "DragDelay frees the truck 2 s later";
  }
}

TEST(TruckCheckpoints, HeadingGateOpensOnALaterEntry) {
  TruckScene t;
  t.start(6);
  auto& gp = t.gp();
  engine::ObjectRef gate = t.volume("_Trigger3");
  gp.CompleteParking[6].set_active(false);
  t.set_heading(180);
  // A refused entry leaves the volume usable, so the same one can open the gate once the truck has
  // turned from 180 to 265.
  t.enter(gate);
  EXPECT_FALSE(t.shown(gp.CompleteParking[6]));
  t.set_heading(265);
  t.enter(gate);
  EXPECT_TRUE(t.shown(gp.CompleteParking[6]));
  EXPECT_TRUE(t.shown(gp.BlackPanel1[6]));
}

TEST(TruckCheckpoints, UnknownTagsAndOtherLevelsChangeNothing) {
  TruckScene t;
  t.start(4);
  auto& gp = t.gp();
  // Near misses are the point here: "finish" differs from the real tag by one capital, "Finish1"
  // belongs to the trailer, and "Down" is a real tag that has no variant for level 4.
  for (const char* tag : {"Untagged", "finish", "Finish1", "Down", "Player", "l18", "_Trigger4"}) t.enter(tag);
  EXPECT_FLOAT_EQ(t.truck_drag(), 0.05f);
  EXPECT_EQ(t.stored("TotalCash"), 0);
  EXPECT_EQ(t.stored("levels4"), 0);
  EXPECT_FALSE(t.shown(gp.Panel[0]) || t.shown(gp.Panel[2]));
  EXPECT_FALSE(t.shown(t.truck_child0) || t.shown(t.truck_child1));
  // Longer than the 3 s finish wait, so a completion started by mistake would have shown its panel
  // by now.
  t.s.run(4);
  EXPECT_FALSE(t.shown(gp.Panel[2]));
}

TEST(TruckCheckpoints, DownTakesTheVariantOfTheLevel) {
  for (int L : {10, 11, 13}) {
    SCOPED_TRACE(L);
    TruckScene t;
    t.start(L);
    // Every level's vehicle in this test is the dump truck, so that one truck shows all three.
    t.gp().Player.set_active(true);
    t.enter("Down", t.truck);
    // Level 10 starts the first child's animator and shows the second child. Level 11 shows the
    // second child and the stone plane. Level 13 shows the first child, raises the dump animator's
    // "front" flag and turns on the dust.
    EXPECT_EQ(TruckScene::animator(t.truck_child0)->enabled(), L == 10);
    EXPECT_EQ(t.shown(t.truck_child1), L == 10 || L == 11);
    EXPECT_EQ(t.shown(t.truck_child0), L == 13);
    // Each variant has its own drag: 0.3 on level 10, 1.0 on level 11 and 0.2 on level 13.
    EXPECT_FLOAT_EQ(t.truck_drag(), L == 10 ? 0.3f : L == 11 ? 1.0f : 0.2f);
    EXPECT_EQ(t.shown(t.truck->stonicPlan), L == 11);
    EXPECT_EQ(t.shown(t.gp().cam[3]), L != 13);
    EXPECT_EQ(TruckScene::animator(t.truck->Dump)->get_bool("front"), L == 13);
    EXPECT_EQ(t.shown(t.truck->DumpDust), L == 13);
  }
}

TEST(TruckCheckpoints, DownInLevel11StartsTheTrucksOwnAnimator) {
  TruckScene t;
  // Added before the start and switched off, so that finding it enabled later proves the
  // checkpoint did it. Level 11 runs this animator, where level 10 runs the one on the first
  // child.
  t.gp().Player.get()->add_component<engine::Animator>()->set_enabled(false);
  t.start(11);
  t.gp().Player.set_active(true);
  t.enter("Down");
  EXPECT_TRUE(TruckScene::animator(t.gp().Player)->enabled());
  EXPECT_FALSE(TruckScene::animator(t.truck_child0)->enabled());
}

TEST(TruckCheckpoints, PloughPickUpSnapsTheTruckAndSwapsTheArrows) {
  TruckScene t;
  t.start(10);
  t.gp().Player.set_active(true);
  // Two children are needed, because the truck takes its position and heading from child 1 of the
  // volume.
  engine::ObjectRef v = t.volume("Pikplough", 2);
  v.get()->child(1).get()->transform().set_position({40, 0.5f, 12});
  v.get()->child(1).get()->transform().set_euler({0, 270, 0});
  t.enter(v);
  EXPECT_FLOAT_EQ(t.truck_drag(), 5);
  const auto& tr = t.gp().Player.get()->transform();
  EXPECT_NEAR(tr.position().x, 40, 1e-4);
  EXPECT_NEAR(tr.position().z, 12, 1e-4);
  EXPECT_NEAR(tr.yaw(), 270, 1e-3);
  EXPECT_TRUE(t.shown(t.truck_child0));
  // One frame must pass before the removal can be seen. The volume's children should not be used
  // after this point.
  t.s.run(LevelScene::kFrame);
  EXPECT_EQ(v.get(), nullptr) << "the volume is removed at the end of the frame";
  // With the frame above this is just over 1.9 s after the entry, so the first arrow is still up.
  // The next 0.2 s pass the 2 s mark, where the arrows swap and the drag falls from 5 to 0.01.
  t.s.run(1.9);
  EXPECT_TRUE(t.shown(t.truck->Arrows[0]));
  t.s.run(0.2);
  EXPECT_FLOAT_EQ(t.truck_drag(), 0.01f);
  EXPECT_FALSE(t.shown(t.truck->Arrows[0]));
  EXPECT_TRUE(t.shown(t.truck->Arrows[1]));
}

TEST(TruckCheckpoints, SandActsOnTheLastSandVolumeEntered) {
  TruckScene t;
  t.start(15);
  engine::ObjectRef first = t.volume("sand", 1);
  engine::ObjectRef second = t.volume("sand", 1);
  for (auto& v : {first, second}) {
    // Renderer and child animator start off on both volumes, so the changes made on entry and
    // those made after the wait can be told apart.
    v.get()->add_component<engine::MeshRenderer>()->set_enabled(false);
    v.get()->child(0).get()->add_component<engine::Animator>()->set_enabled(false);
  }
  t.enter(first);
  EXPECT_TRUE(TruckScene::animator(first.get()->child(0))->enabled());
  t.s.run(1);
  t.enter(second);
  EXPECT_EQ(t.truck->last_sand_volume(), second);
  // The first run waits 2 s from time 0 and acts at 2 s; the second is due at 3 s, after these
  // checks. When the first wait ends, the run uses the volume remembered last, not the one that
  // started it, so the first volume keeps its hidden mesh and visible child.
  t.s.run(1.05);  // the first run acts, on the second volume
  EXPECT_FALSE(first.get()->get_component<engine::MeshRenderer>()->enabled());
  EXPECT_TRUE(t.shown(first.get()->child(0)));
  EXPECT_TRUE(second.get()->get_component<engine::MeshRenderer>()->enabled());
  EXPECT_FALSE(t.shown(second.get()->child(0)));
}

TEST(TruckCheckpoints, SmallVolumes) {
  TruckScene t;
  t.start(7);
  auto& gp = t.gp();
  t.enter("Audio");
  EXPECT_TRUE(t.shown(gp.Waterfall));
  // Undoes the entry just before it, so the order of these two matters: the waterfall must be on
  // for its hiding to show.
  t.enter("Audiooff");
  EXPECT_FALSE(t.shown(gp.Waterfall));

  engine::ObjectRef stone = t.enter("stone");
  EXPECT_FLOAT_EQ(t.truck_drag(), 1);
  EXPECT_FALSE(t.shown(stone));

  engine::ObjectRef pos = t.enter("pos");
  EXPECT_FALSE(t.shown(pos));
  EXPECT_NEAR(gp.Player.get()->transform().position().x, -35, 1e-4);
  EXPECT_NEAR(gp.Player.get()->transform().yaw(), 120, 1e-3);

  for (int i = 0; i < 4; ++i) {
    // The tags run from "l161" to "l164". What earlier entries switched on stays on: after "l162",
    // for example, sand 0 and 1 are enabled while 2 and 3 are not.
    t.enter("l16" + std::to_string(i + 1));
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.truck->sand[j].get()->enabled(), j <= i) << i << " " << j;
  }
}

TEST(TruckCheckpoints, GroundTextureOfTheLevelAtSceneStart) {
  const struct {
    int level;
    const char* texture;
  } cases[] = {{7, "ground3"}, {4, "cement"}, {9, "cement"}, {2, "gravel"}, {5, "gravel"}, {0, "scene"},
               {3, "scene"},   {6, "scene"},  {8, "scene"},  {13, "scene"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    // A new scene for each level, so a texture put on for one row cannot carry over into the next.
    TruckScene t;
    t.start(c.level);
    auto& gp = t.gp();
    // The texture must reach the ground pieces held by the level controller as well as those held
    // by the loader, so both groups are checked, and a failure prints the object's name.
    for (const engine::ObjectRef& o : {gp.Raw1, gp.Raw2, gp.Raw3, gp.Raw4, t.loader->Ground, t.loader->RawMaterial,
                                       t.loader->RawMaterial1})
      EXPECT_EQ(o.get()->get_component<engine::MeshRenderer>()->material().main_texture, c.texture)
          << o.get()->name();
    EXPECT_EQ(t.s.e.time().time_scale, 1.0f);
  }
}
