// The dump body and the scripted sequences of the later truck levels, each
// checked just before and just after its waits.
#include <gtest/gtest.h>

#include "TruckFixture.h"

using test::LevelScene;
using test::TruckScene;

namespace {
bool ta(TruckScene& t) { return t.truck->TruckAni.get()->get_bool("TA"); }
bool param(TruckScene& t, const char* name) { return t.gp().bumpback.get()->get_bool(name); }
}  // namespace

// The eight seconds run from the frame that picks up the request. t0 is read just before that
// frame, so the 50 ms margins at 7.95 and 8.05 also have to cover the frame itself.
TEST(DumpBody, RaiseTipsTheLoadAndShowsTheButtonsEightSecondsAfterTheFirstRaisedFrame) {
  TruckScene t;
  t.start(3);
  auto& gp = t.gp();
  ASSERT_TRUE(t.shown(t.truck->RawMaterial));
  // Hidden by hand so that finding it shown at t0 + 8.05 proves that the raise brought it back.
  gp.CompleteParking[3].set_active(false);
  t.truck->TruckUpFunction(true);
  const double t0 = t.s.now();
  t.s.run(LevelScene::kFrame);
  EXPECT_TRUE(ta(t));
  EXPECT_TRUE(t.shown(gp.RawMaterial1[3])) << "the load lies on the ground";
  EXPECT_FALSE(t.shown(t.truck->RawMaterial)) << "and no longer in the bed";
  t.s.run(2);
  t.truck->TruckUpFunction(false);  // released: the runs already started go on
  EXPECT_FALSE(t.truck->raise_requested());
  t.s.run_until(t0 + 7.95);
  EXPECT_FALSE(t.shown(gp.Button2));
  EXPECT_FALSE(t.shown(gp.CompleteParking[3]));
  t.s.run_until(t0 + 8.05);
  EXPECT_TRUE(t.shown(gp.Button2));
  EXPECT_TRUE(t.shown(gp.CompleteParking[3]));
  EXPECT_TRUE(ta(t)) << "the body stays up until lowered";

  t.truck->TruckDownFunction(true);
  t.s.run(LevelScene::kFrame);
  EXPECT_FALSE(ta(t));
  EXPECT_FALSE(t.shown(gp.Raw1));
  EXPECT_FALSE(t.shown(gp.Raw2));
}

// With both requests held, the load is expected on the ground while the flag reads false at the
// end of the frame, so lowering has the last word over raising. Three frames rule out a flag that
// flips from one frame to the next.
TEST(DumpBody, BothRequestsEndEveryFrameLowered) {
  TruckScene t;
  t.start(3);
  t.truck->TruckUpFunction(true);
  t.truck->TruckDownFunction(true);
  for (int i = 0; i < 3; ++i) {
    t.s.run(LevelScene::kFrame);
    EXPECT_FALSE(ta(t));
    EXPECT_TRUE(t.shown(t.gp().RawMaterial1[3]));
  }
}

// Ten paused seconds are longer than the eight second wait, so a hidden Button2 shows that the
// wait stands still during the pause. After Resume it runs in full: nothing at 7.9 seconds, the
// button by 8.1.
TEST(DumpBody, WhilePausedTheRaiseKeepsStartingRunsThatWaitForTheResume) {
  TruckScene t;
  t.start(3);
  auto& gp = t.gp();
  gp.Pause();
  t.truck->TruckUpFunction(true);
  t.s.run(10);
  EXPECT_TRUE(ta(t)) << "the body is polled also while paused";
  EXPECT_FALSE(t.shown(gp.Button2));
  // Released before Resume, so a button that shows later comes from runs started during the pause.
  t.truck->TruckUpFunction(false);
  gp.Resume();
  t.s.run(7.9);
  EXPECT_FALSE(t.shown(gp.Button2));
  t.s.run(0.2);
  EXPECT_TRUE(t.shown(gp.Button2));
}

TEST(TruckSequences, Level12ExcavatorLoadsAndCompletesElevenSecondsAfterTheCheckpoint) {
  TruckScene t;
  t.start(12);
  auto& gp = t.gp();
  // Read before entering, so the 50 ms margins around the waits also absorb any time that entering
  // takes.
  const double t0 = t.s.now();
  t.enter("l13");
  EXPECT_FALSE(t.shown(gp.Parking[12]));
  EXPECT_FLOAT_EQ(t.truck_drag(), 3);
  EXPECT_EQ(t.stored("levels12"), 1);
  EXPECT_FALSE(t.shown(gp.CtrlBTN));
  EXPECT_TRUE(t.shown(gp.cam[0]));
  EXPECT_TRUE(t.shown(gp.excavator[0]));

  t.s.run_until(t0 + 1.05);
  EXPECT_FALSE(t.shown(gp.excavator[0]));
  EXPECT_TRUE(t.shown(gp.excavator[1]));
  EXPECT_TRUE(gp.excavator1.get()->enabled());
  t.s.run_until(t0 + 10.95);
  EXPECT_FALSE(t.shown(gp.Panel[2]));
  t.s.run_until(t0 + 11.05);
  EXPECT_TRUE(t.shown(gp.Panel[2]));
  EXPECT_EQ(t.stored("TotalCash"), 0) << "the scripted levels pay nothing";
}

TEST(TruckSequences, Level13SnapsTheTruckAndCompletesEighteenSecondsLater) {
  TruckScene t;
  t.start(13);
  auto& gp = t.gp();
  const double t0 = t.s.now();
  t.enter("l14");
  EXPECT_FALSE(t.shown(gp.Parking[13]));
  EXPECT_FLOAT_EQ(t.truck_drag(), 3);
  const auto& tr = gp.player[13].get()->transform();
  EXPECT_NEAR(tr.position().x, 39, 1e-4);
  EXPECT_NEAR(tr.yaw(), 200, 1e-3);
  EXPECT_TRUE(t.shown(gp.cam[1]));
  EXPECT_FALSE(t.shown(gp.CtrlBTN));

  // The waits follow one another from the checkpoint: front at 1 second, the load 3 seconds later
  // at 4, the panel 14 seconds later at 18.
  t.s.run_until(t0 + 0.95);
  EXPECT_FALSE(param(t, "front"));
  t.s.run_until(t0 + 1.05);
  EXPECT_TRUE(param(t, "front"));
  EXPECT_FALSE(param(t, "back"));
  t.s.run_until(t0 + 3.95);
  EXPECT_FALSE(t.shown(t.truck->rawmaterial[0]));
  t.s.run_until(t0 + 4.05);
  EXPECT_TRUE(t.shown(t.truck->rawmaterial[0]));
  EXPECT_TRUE(t.truck->rawmat.get()->enabled());
  t.s.run_until(t0 + 17.95);
  EXPECT_FALSE(t.shown(gp.Panel[2]));
  t.s.run_until(t0 + 18.05);
  EXPECT_TRUE(t.shown(gp.Panel[2]));
}

TEST(TruckSequences, Level14ThreeLoadingStops) {
  TruckScene t;
  t.start(14);
  auto& gp = t.gp();
  const char* tags[] = {"l151", "l152", "l153"};
  // Stops count from 1 because rawmaterial[0] is the load of level 13; stop 1 has the tag at index
  // 0 and shows rawmaterial[1].
  for (int stop = 1; stop <= 3; ++stop) {
    SCOPED_TRACE(tags[stop - 1]);
    const double t0 = t.s.now();
    engine::ObjectRef v = t.enter(tags[stop - 1]);
    EXPECT_FLOAT_EQ(t.truck_drag(), 3);
    EXPECT_FALSE(t.shown(gp.CtrlBTN));
    EXPECT_TRUE(t.shown(gp.cam[2]));
    t.s.run_until(t0 + 1.05);
    EXPECT_EQ(v.get(), nullptr) << "the volume is removed";
    EXPECT_TRUE(param(t, "front"));
    // From the second stop on, back was true at 7.05 seconds of the stop before, so it has to be
    // cleared again by now.
    EXPECT_FALSE(param(t, "back"));
    t.s.run_until(t0 + 6.95);
    EXPECT_FALSE(t.shown(t.truck->rawmaterial[stop]));
    t.s.run_until(t0 + 7.05);
    EXPECT_TRUE(t.shown(t.truck->rawmaterial[stop]));
    EXPECT_TRUE(param(t, "back"));
    // Stops 1 and 2 leave front and back both true; stop 3 has to clear front and leave back true.
    EXPECT_EQ(param(t, "front"), stop != 3) << "only the last stop sets front back";
    EXPECT_TRUE(t.shown(gp.sand));
    t.s.run_until(t0 + 7.95);
    EXPECT_FALSE(t.shown(gp.CtrlBTN));
    t.s.run_until(t0 + 8.05);
    EXPECT_TRUE(t.shown(gp.CtrlBTN));
    EXPECT_FALSE(t.shown(gp.cam[2]));
    EXPECT_FLOAT_EQ(t.truck_drag(), 0);
    EXPECT_EQ(t.shown(gp.sand), stop != 3);
  }
  EXPECT_FALSE(t.shown(gp.Panel[2]));
}

TEST(TruckSequences, Level16ForkliftThenTheSecondVehicleTakesOver) {
  TruckScene t;
  t.start(16);
  auto& gp = t.gp();
  // Kept because the checks go on reading the first vehicle's fields after gp.player[16] is hidden
  // and gp.player[0] has taken over.
  game::Player* first = t.level16;
  ASSERT_TRUE(t.shown(gp.player[16]));
  ASSERT_FALSE(t.shown(gp.player[0]));
  const double t0 = t.s.now();
  engine::ObjectRef l17 = t.enter("l17", first);
  EXPECT_FALSE(t.shown(gp.Parking[16]));
  EXPECT_FLOAT_EQ(t.drag(gp.player[16]), 5);
  t.s.run_until(t0 + 1.05);
  EXPECT_FALSE(t.shown(first->cement[0]));
  EXPECT_TRUE(t.shown(first->cement[1]));
  t.s.run_until(t0 + 2.95);
  EXPECT_FALSE(first->forklifter.get()->enabled());
  t.s.run_until(t0 + 3.05);
  EXPECT_TRUE(first->forklifter.get()->enabled());
  // Hidden by hand, so that seeing the controls at 5.05 seconds proves that the sequence turns
  // them on; the same is done before Fork.
  gp.CtrlBTN.set_active(false);
  t.s.run_until(t0 + 5.05);
  EXPECT_TRUE(t.shown(gp.CtrlBTN));
  EXPECT_FLOAT_EQ(t.drag(gp.player[16]), 0);
  EXPECT_TRUE(t.shown(l17)) << "the volume stays";

  gp.CtrlBTN.set_active(false);
  t.enter("Fork", first);
  EXPECT_TRUE(t.shown(gp.CtrlBTN));
  EXPECT_FLOAT_EQ(t.drag(gp.player[16]), 5);
  // Hidden is enough at this point; that the load is destroyed is checked after the second part
  // has begun.
  EXPECT_FALSE(t.shown(first->RawMaterial));
  EXPECT_FALSE(t.shown(first->cement[1]));
  EXPECT_TRUE(t.shown(gp.cement));
  EXPECT_FALSE(t.shown(gp.BlackPanel[0])) << "the second part begins on the next frame";
  t.s.run(2 * LevelScene::kFrame);
  EXPECT_TRUE(t.shown(gp.BlackPanel[0]));
  EXPECT_FALSE(t.shown(gp.DummyTruck));
  EXPECT_FALSE(t.shown(gp.player[16]));
  EXPECT_TRUE(t.shown(gp.player[0]));
  EXPECT_FALSE(t.shown(gp.CompleteParking[16]));
  EXPECT_TRUE(t.shown(gp.L17Part2));
  EXPECT_FALSE(t.shown(gp.Stuff1) || t.shown(gp.Stuff2) || t.shown(gp.MINIMAP));
  const auto& tr = gp.player[0].get()->transform();
  EXPECT_NEAR(tr.position().x, 200, 1e-4);
  EXPECT_NEAR(tr.yaw(), 305, 1e-3);
  EXPECT_EQ(first->RawMaterial.get(), nullptr) << "the first vehicle's load is destroyed";
}

// Drag is set to 3 beforehand, so the 0 at 5.05 seconds has to come from the sequence, which is
// started by name through the type registry and not by entering a volume.
TEST(TruckSequences, TruckanimHidesTheControlsForFiveSeconds) {
  TruckScene t;
  t.start(0);
  auto& gp = t.gp();
  t.body(gp.Player)->set_drag(3);
  const double t0 = t.s.now();
  t.s.e.types().call(*t.truck, "truckanim");
  EXPECT_FALSE(t.shown(gp.CtrlBTN));
  t.s.run_until(t0 + 4.95);
  EXPECT_FALSE(t.shown(gp.CtrlBTN));
  EXPECT_FLOAT_EQ(t.truck_drag(), 3);
  t.s.run_until(t0 + 5.05);
  EXPECT_TRUE(t.shown(gp.CtrlBTN));
  EXPECT_FLOAT_EQ(t.truck_drag(), 0);
}
