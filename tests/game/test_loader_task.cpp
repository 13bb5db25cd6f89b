// The loader's pick-and-drop task: the two deliveries with their arrows, dust,
// loads and animator parameters, the level-9 variant, the finish volume, the
// "_Trigger4" panel and the scripted excavator sequence, each timed sequence
// checked just before and just after its time.
#include <gtest/gtest.h>

#include "LoaderRig.h"

using game::Lifter;
using test::LoaderRig;
using test::Platform;

namespace {

// Tips the bucket down out of the scoop band (the control stays released afterwards).
void tip(LoaderRig& rig) {
  rig.lifter->GraberDownFunction(true);
  for (int i = 0; i < 2000 && !(rig.pitch(rig.graber) > 10 && rig.pitch(rig.graber) < 90); ++i) rig.frame();
  rig.lifter->GraberDownFunction(false);
}

}  // namespace

TEST(LoaderTask, TwoLoadsPickedAndDroppedFinishTheLoading) {
  Platform platform;
  LoaderRig rig(platform, 1);
  Lifter& l = *rig.lifter;
  const int L = 1;

  // 1.-2. Into the pile, curl the bucket: the first load.
  rig.enter("Pickables");
  rig.scoop();
  EXPECT_TRUE(rig.shown(l.Ground));
  EXPECT_TRUE(rig.param(l.Ground, "INC1"));
  EXPECT_TRUE(l.Soil[L]->get_bool("Dec"));
  EXPECT_FALSE(rig.shown(l.SArrow[L]));
  EXPECT_FALSE(rig.shown(l.DArrow1));
  EXPECT_TRUE(rig.shown(l.DArrow2));
  EXPECT_TRUE(rig.shown(l.Arrow1[L]));
  EXPECT_TRUE(rig.shown(l.Dust[L]));
  EXPECT_FALSE(rig.shown(l.Dust1[L])) << "no repeat pick before a drop";
  EXPECT_FALSE(l.Soil[0]->get_bool("Dec")) << "only the level's own pile";

  // 3. Out of the pile into the drop zone, bucket still in the scoop band: nothing yet.
  rig.exit("Pickables");
  rig.enter("Dropables");
  rig.frames(5);
  EXPECT_FALSE(rig.shown(l.RawMaterial));

  // 4. Tip it out: the first delivery.
  tip(rig);
  rig.frame();
  const double dropped_at = rig.s.now();
  EXPECT_TRUE(rig.shown(l.RawMaterial));
  EXPECT_FALSE(rig.shown(l.RawMaterial1));
  EXPECT_FALSE(rig.param(l.Ground, "INC1"));
  EXPECT_TRUE(rig.shown(l.SArrow[L]));
  EXPECT_FALSE(rig.shown(l.Arrow1[L]));
  EXPECT_TRUE(rig.shown(l.Arrow2[L]));
  EXPECT_TRUE(rig.shown(l.DArrow1));
  EXPECT_FALSE(rig.shown(l.DArrow2));
  EXPECT_TRUE(rig.shown(l.Dust2[L]) && rig.shown(l.Dust4[L]));
  EXPECT_FALSE(rig.shown(l.Dust3[L]) || rig.shown(l.Dust5[L]) || rig.shown(l.RawM1));
  EXPECT_TRUE(rig.shown(l.C1));
  EXPECT_TRUE(rig.shown(l.Ground)) << "the bucket empties 3 s later";
  rig.exit("Dropables");
  rig.s.run_until(dropped_at + 2.95);
  EXPECT_TRUE(rig.shown(l.Ground));
  rig.s.run_until(dropped_at + 3.05);
  EXPECT_FALSE(rig.shown(l.Ground));

  // 5. Back to the pile: first-pick and repeat-pick effects, so the pile's "Dec" ends false.
  rig.enter("Pickables");
  rig.scoop();
  EXPECT_TRUE(rig.shown(l.Ground));
  EXPECT_FALSE(l.Soil[L]->get_bool("Dec"));
  EXPECT_TRUE(rig.shown(l.Dust1[L]));
  EXPECT_FALSE(rig.shown(l.Arrow2[L]));
  EXPECT_TRUE(rig.shown(l.Arrow1[L]));

  // 6.-7. The second delivery is the final one.
  rig.exit("Pickables");
  rig.enter("Dropables");
  tip(rig);
  rig.frame();
  const double final_at = rig.s.now();
  EXPECT_TRUE(rig.shown(l.RawMaterial1));
  EXPECT_FALSE(rig.shown(l.C1));
  EXPECT_TRUE(rig.shown(l.Dust3[L]) && rig.shown(l.Dust5[L]));
  EXPECT_FALSE(rig.shown(l.RawM2));
  EXPECT_TRUE(rig.shown(rig.s.gp->LoaderBtn)) << "only level 9 hides it";
  // The arrows left showing: the level's SArrow and DArrow1.
  EXPECT_TRUE(rig.shown(l.SArrow[L]) && rig.shown(l.DArrow1));
  EXPECT_FALSE(rig.shown(l.Arrow1[L]) || rig.shown(l.Arrow2[L]) || rig.shown(l.DArrow2));
  rig.s.run_until(final_at + 2.95);
  EXPECT_FALSE(rig.shown(l.C2));
  rig.s.run_until(final_at + 3.05);
  EXPECT_TRUE(rig.shown(l.C2));
  EXPECT_FALSE(rig.shown(l.C3)) << "C3 belongs to level 9";
  EXPECT_EQ(l.next_step(), Lifter::NextStep::Finish);
}

TEST(LoaderTask, DropZoneRules) {
  // A drop needs no pick: the entry sets the count and the drop follows at once.
  {
    Platform platform;
    LoaderRig rig(platform, 1);
    rig.enter("Dropables");
    rig.frame();
    EXPECT_TRUE(rig.shown(rig.lifter->RawMaterial));
    EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial1));
    // Again without a visit to the pile: the count stays 1, so it is not the final drop.
    rig.exit("Dropables");
    rig.enter("Dropables");
    rig.frames(3);
    EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial1));
    EXPECT_TRUE(rig.shown(rig.lifter->C1));
  }
  // The bucket-down control held, or the bucket in the scoop band: no drop.
  {
    Platform platform;
    LoaderRig rig(platform, 1, 4, 340);
    rig.enter("Dropables");
    rig.frames(3);
    EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial));
    rig.set_pitch(rig.graber, 300);  // curled more than 40 degrees up: that drops too
    rig.lifter->GraberDownFunction(true);
    rig.frame();  // held, the drop check does not run
    EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial));
    rig.lifter->GraberDownFunction(false);
    rig.frame();
    EXPECT_TRUE(rig.shown(rig.lifter->RawMaterial));
  }
  // Inside a pick zone the drop check never applies, even where a drop zone overlaps.
  {
    Platform platform;
    LoaderRig rig(platform, 1);
    rig.enter("Pickables");
    rig.enter("Dropables");
    rig.frames(3);
    EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial));
    rig.exit("Pickables");
    rig.frame();
    EXPECT_TRUE(rig.shown(rig.lifter->RawMaterial));
  }
  // A delivered load already showing makes the next delivery the final one.
  {
    Platform platform;
    LoaderRig rig(platform, 1);
    rig.lifter->RawMaterial.set_active(true);
    rig.enter("Dropables");
    rig.frame();
    EXPECT_TRUE(rig.shown(rig.lifter->RawMaterial1));
  }
}

TEST(LoaderTask, LevelNineFillsTheStandingTruckAndOpensTheWayToItsPanel) {
  Platform platform;
  LoaderRig rig(platform, 9);
  Lifter& l = *rig.lifter;
  auto& gp = *rig.s.gp;
  rig.truck_bed.set_active(false);  // the first load's own truck is not in this level

  rig.enter("Dropables");
  rig.frame();
  EXPECT_TRUE(rig.shown(l.RawM1));
  EXPECT_FALSE(rig.shown(l.RawM2));
  rig.exit("Dropables");
  rig.enter("Pickables");  // count 0
  rig.exit("Pickables");
  rig.enter("Dropables");  // RawM1 shows: count 2
  rig.frame();
  const double final_at = rig.s.now();
  EXPECT_TRUE(rig.shown(l.RawM2));
  EXPECT_FALSE(rig.shown(gp.LoaderBtn));
  rig.exit("Dropables");
  rig.s.run_until(final_at + 2.95);
  EXPECT_FALSE(rig.shown(l.C3));
  rig.s.run_until(final_at + 3.05);
  EXPECT_TRUE(rig.shown(l.C3));
  EXPECT_TRUE(rig.shown(l.C2));

  // "_Trigger4": the way to the panel.
  gp.SArrow[9].set_active(true);
  rig.enter("_Trigger4");
  const double entered = rig.s.now();
  EXPECT_FALSE(rig.shown(gp.Cube));
  EXPECT_FALSE(rig.shown(l.C3));
  EXPECT_TRUE(rig.shown(gp.Arrow3[9]));
  EXPECT_FALSE(rig.shown(gp.SArrow[9]));
  rig.s.run_until(entered + 2.95);
  EXPECT_FALSE(rig.shown(gp.BlackPanel1[9]));
  EXPECT_TRUE(rig.shown(l.Truck));
  rig.s.run_until(entered + 3.05);
  EXPECT_TRUE(rig.shown(gp.BlackPanel1[9]));
  EXPECT_FALSE(rig.shown(l.Truck));

  // The panel's own control hides BlackPanel1[0], whatever the level.
  gp.BlackPanel1[0].set_active(true);
  l.panelfalse();
  EXPECT_FALSE(rig.shown(gp.BlackPanel1[0]));
  EXPECT_TRUE(rig.shown(gp.BlackPanel1[9]));
}

TEST(LoaderTask, FinishVolumeBrakesAndCompletesThreeSecondsLater) {
  Platform platform;
  LoaderRig rig(platform, 1);
  auto& gp = *rig.s.gp;
  rig.enter("Finish1");
  const double t0 = rig.s.now();
  EXPECT_EQ(rig.drag(), 3.0f);
  EXPECT_FALSE(rig.shown(gp.Parking[1]));
  EXPECT_TRUE(rig.shown(gp.Parking[0]));
  rig.s.run_until(t0 + 1.0);
  rig.enter("Finish1");  // a second entry completes again, 3 s after itself
  rig.s.run_until(t0 + 2.95);
  EXPECT_FALSE(rig.shown(gp.Panel[2]));
  rig.s.run_until(t0 + 3.05);
  EXPECT_TRUE(rig.shown(gp.Panel[2]));
  EXPECT_EQ(rig.drag(), 0.0f);
  EXPECT_EQ(rig.s.interstitials(), 1);
  gp.Panel[2].set_active(false);
  rig.s.run_until(t0 + 4.05);
  EXPECT_TRUE(rig.shown(gp.Panel[2]));
}

TEST(LoaderTask, PausedTheTimedSequencesWait) {
  Platform platform;
  LoaderRig rig(platform, 1);
  rig.enter("Finish1");
  rig.s.run(1.0);
  rig.s.gp->Pause();
  rig.s.run(10);  // unscaled time passes, game time does not
  rig.s.gp->Panel[1].set_active(false);
  EXPECT_FALSE(rig.shown(rig.s.gp->Panel[2]));
  rig.s.gp->Resume();
  rig.s.run(1.9);
  EXPECT_FALSE(rig.shown(rig.s.gp->Panel[2]));
  rig.s.run(0.2);
  EXPECT_TRUE(rig.shown(rig.s.gp->Panel[2]));
}

TEST(LoaderTask, ScriptedExcavatorSequence) {
  Platform platform;
  LoaderRig rig(platform, 1);
  Lifter& l = *rig.lifter;

  // "pick1": held back, the excavator scoops into the bucket on the next frame.
  engine::Collider& pick1 = rig.volume("pick1");
  engine::ObjectRef pick1_object = pick1.game_object().ref();
  l.on_trigger_enter(pick1);
  const double t0 = rig.s.now();
  EXPECT_EQ(rig.drag(), 10.0f);
  EXPECT_FALSE(rig.shown(l.Ground));
  EXPECT_TRUE(pick1_object) << "removed at the end of the frame";
  rig.frame();
  EXPECT_FALSE(pick1_object);
  EXPECT_TRUE(rig.param(rig.excavator2, "pick"));
  EXPECT_TRUE(rig.shown(l.Ground));
  EXPECT_TRUE(l.Soil[1]->get_bool("Dec"));
  EXPECT_TRUE(rig.shown(l.Arrow1[1]) && rig.shown(l.DArrow2) && rig.shown(l.Dust[1]));
  rig.s.run_until(t0 + 3.95);
  EXPECT_EQ(rig.drag(), 10.0f);
  rig.s.run_until(t0 + 4.1);
  EXPECT_EQ(rig.drag(), 0.0f);

  // "drop1": the excavator drops; a second later the delivery, without counting as a drop.
  l.GraberDownFunction(true);  // held: the ordinary drop check stays out of it
  rig.enter("drop1");
  const double t1 = rig.s.now();
  EXPECT_EQ(rig.drag(), 10.0f);
  EXPECT_TRUE(rig.param(rig.excavator2, "drop"));
  rig.s.run_until(t1 + 0.95);
  EXPECT_FALSE(rig.shown(l.RawMaterial));
  rig.s.run_until(t1 + 1.05);
  EXPECT_TRUE(rig.shown(l.RawMaterial));
  EXPECT_TRUE(rig.shown(l.pick2));
  EXPECT_FALSE(rig.param(l.Ground, "INC1"));
  EXPECT_TRUE(rig.shown(l.SArrow[1]) && rig.shown(l.Arrow2[1]) && rig.shown(l.DArrow1));
  EXPECT_TRUE(rig.shown(l.Dust2[1]) && rig.shown(l.Dust4[1]));
  rig.s.run_until(t1 + 4.1);
  EXPECT_FALSE(rig.shown(l.Ground)) << "its GroundDelay empties the bucket";
  EXPECT_EQ(rig.drag(), 10.0f) << "the scripted drop leaves the drag on";
  l.GraberDownFunction(false);

  // "pick2": the excavator's second load; the drag ends 5 s later.
  rig.enter("pick2");
  const double t2 = rig.s.now();
  rig.frame();
  EXPECT_FALSE(rig.param(rig.excavator2, "drop"));
  EXPECT_TRUE(rig.shown(l.Ground));
  EXPECT_FALSE(l.Soil[1]->get_bool("Dec"));
  EXPECT_TRUE(rig.shown(l.Dust1[1]));
  EXPECT_FALSE(rig.shown(l.Arrow2[1]));
  rig.s.run_until(t2 + 4.95);
  EXPECT_EQ(rig.drag(), 10.0f);
  rig.s.run_until(t2 + 5.05);
  EXPECT_EQ(rig.drag(), 0.0f);

  // The scripted drop set no `dropped`: a later pick in a pile runs the first-pick effects only.
  rig.enter("Pickables");
  rig.scoop();
  EXPECT_TRUE(l.Soil[1]->get_bool("Dec"));
}

TEST(LoaderTask, OtherTagsAndExitsChangeNothing) {
  Platform platform;
  LoaderRig rig(platform, 1);
  for (const char* tag : {"Finish", "_Trigger", "Player", "pickables", "Untagged"}) rig.enter(tag);
  rig.exit("Finish1");
  rig.frames(200);
  EXPECT_EQ(rig.drag(), 0.0f);
  EXPECT_FALSE(rig.shown(rig.lifter->RawMaterial) || rig.shown(rig.lifter->Ground));
  EXPECT_FALSE(rig.shown(rig.s.gp->Panel[2]));
  EXPECT_EQ(rig.lifter->next_step(), Lifter::NextStep::Pick);
}
