/*
 * Drives the loader's arm from held controls and turns bucket angle plus trigger zones into picks
 * and drops. The controls set flags; each frame update() turns the parts, and pick_check() or
 * drop_check() compares the bucket's pitch with 320 and applies the effects. The trigger handlers
 * supply the zone flags and `count`, which decides whether a drop is the final one. Scripted
 * volumes reach the same effects through sequences, without using the arm. Sequences also carry
 * the delayed steps.
 */
#include "game/vehicles/Lifter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"

namespace game {

void Lifter::describe(engine::Binder<Lifter>& b) {
  b.field("Stand", &Lifter::Stand)
      .field("Graber", &Lifter::Graber)
      .field("GraberStand1", &Lifter::GraberStand1)
      .field("GraberJoint", &Lifter::GraberJoint)
      .field("GraberjointTarget", &Lifter::GraberjointTarget)
      .field("GraberjointTarget1", &Lifter::GraberjointTarget1)
      .field("Ground", &Lifter::Ground)
      .field("GSoil", &Lifter::GSoil)
      .field("Soil", &Lifter::Soil)
      .field("RawMaterial", &Lifter::RawMaterial)
      .field("RawMaterial1", &Lifter::RawMaterial1)
      .field("RawM1", &Lifter::RawM1)
      .field("RawM2", &Lifter::RawM2)
      .field("C1", &Lifter::C1)
      .field("C2", &Lifter::C2)
      .field("C3", &Lifter::C3)
      .field("Truck", &Lifter::Truck)
      .field("DArrow1", &Lifter::DArrow1)
      .field("DArrow2", &Lifter::DArrow2)
      .field("pick2", &Lifter::pick2)
      .field("SArrow", &Lifter::SArrow)
      .field("Arrow1", &Lifter::Arrow1)
      .field("Arrow2", &Lifter::Arrow2)
      .field("Dust", &Lifter::Dust)
      .field("Dust1", &Lifter::Dust1)
      .field("Dust2", &Lifter::Dust2)
      .field("Dust3", &Lifter::Dust3)
      .field("Dust4", &Lifter::Dust4)
      .field("Dust5", &Lifter::Dust5)
      .field("game", &Lifter::game)
      .field("LoadingAnimation", &Lifter::LoadingAnimation)
      .field("L1sceenCam", &Lifter::L1sceenCam)
      .field("Controls", &Lifter::Controls);

  b.op("StandUpFunction", &Lifter::StandUpFunction)
      .op("StandDownFunction", &Lifter::StandDownFunction)
      .op("GraberUpFunction", &Lifter::GraberUpFunction)
      .op("GraberDownFunction", &Lifter::GraberDownFunction)
      .op("panelfalse", &Lifter::panelfalse)
      .op("CompleteDelay", &Lifter::CompleteDelay)
      .op("PanelDelay", &Lifter::PanelDelay)
      .op("GroundDelay", &Lifter::GroundDelay)
      .op("CubeDelay", &Lifter::CubeDelay)
      .op("CubeDelay1", &Lifter::CubeDelay1)
      .op("level1anim", &Lifter::level1anim)
      .op("level1anim2", &Lifter::level1anim2)
      .op("level1drop", &Lifter::level1drop);
}

namespace {

using engine::ObjectRef;

// The angle of the part's forward axis below the horizon, in [0, 360): 10 for 10
// degrees down, 350 for 10 degrees up. World space, so the parents' pitch counts.
float pitch_reading(const ObjectRef& part) {
  engine::GameObject* o = part.get();
  // A missing part reads 0, which lies inside every turning window, yet turn() then moves nothing.
  return o ? o->transform().rotation().pitch_degrees() : 0.0f;
}

// Turns the part about its own X axis; +degrees tips its forward axis down.
void turn(const ObjectRef& part, float degrees) {
  if (engine::GameObject* o = part.get()) o->transform().rotate_local({1, 0, 0}, degrees);
}

void move_towards(const ObjectRef& part, const ObjectRef& target, float max_travel) {
  engine::GameObject* o = part.get();
  engine::GameObject* t = target.get();
  // No travel (a paused game): leave the pose untouched rather than rewrite it.
  if (!o || !t || max_travel <= 0) return;
  o->transform().set_position(engine::move_towards(o->transform().position(), t->transform().position(), max_travel));
}

ObjectRef entry(const std::vector<ObjectRef>& list, int i) { return GamePlay::at(list, i); }

void set_param(const engine::CRef<engine::Animator>& animator, const char* name, bool value) {
  if (engine::Animator* a = animator.get()) a->set_bool(name, value);
}

engine::CRef<engine::Animator> entry(const std::vector<engine::CRef<engine::Animator>>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : engine::CRef<engine::Animator>{};
}

}  // namespace

void Lifter::start() { time().time_scale = 1; }

// The pick and drop checks read the pitch again after the turn, so a pick takes effect in the very
// frame the bucket reaches its angle. Opposite controls held together are both applied, up first,
// each with its own reading.
void Lifter::update() {
  // 1. The joint's travel uses the speed it had before this frame's increments.
  const float travel = speed1 * time().delta_time;

  // 2.-3. Boom. Each window is tested before the turn, so a part may pass its
  // edge by up to one step.
  if (standUp) {
    const float s = pitch_reading(Stand);
    // The window wraps through 0: from 10 degrees below the horizon up to 80 above it. Raising
    // runs the reading 10, 0, 359 and on down to 280.
    if (s >= 280 || s <= 10) {
      // Grows only in frames that turn the part. From rest, 100 such frames bring the step to
      // about 0.5 degrees; the bucket shares `speed`, so it goes on from whatever the boom has
      // built up.
      speed += 0.005f;
      turn(Stand, -speed);
    }
  }
  if (standDown) {
    const float s = pitch_reading(Stand);
    // Shifted 2 degrees from the raising window, so a boom slightly past one end can still turn
    // back: at 279 only lowering works, at 9 only raising.
    if (s <= 8 || s >= 278) {
      speed += 0.005f;
      turn(Stand, speed);
    }
  }

  // 4. Bucket up: curl, and maybe scoop.
  if (GraberUp) {
    const float b = pitch_reading(Graber);
    if (b >= 280 || b <= 35) {
      speed += 0.0005f;
      speed1 += 0.0001f;
      speed2 += 0.0001f;
      turn(Graber, -speed);
      turn(GraberStand1, -speed2);
      move_towards(GraberJoint, GraberjointTarget1, travel);
      // Reached only when the bucket has just been turned, so a curled bucket at rest scoops
      // nothing as the loader drives into a pick zone.
      pick_check();
    }
  }

  // 5. Bucket down: tip, as far as the boom's pose allows; released, maybe drop.
  if (GraberDown) {
    const float s = pitch_reading(Stand);
    const float b = pitch_reading(Graber);
    // A boom reading 320 (40 degrees up) allows 27, one at 300 (60 up) allows 33, and one at 5 (5
    // down) also 33, since 5 is not above 313.
    const float limit = s > 313 ? 27.0f : 33.0f;
    if (b >= 278 || b <= limit) {
      speed += 0.0004f;
      speed1 += 0.001f;
      speed2 += 0.0002f;
      turn(Graber, speed);
      move_towards(GraberJoint, GraberjointTarget, travel);
      turn(GraberStand1, speed2);
    }
  } else {
    // Also runs while the bucket is curling up or at rest; holding the tip control postpones the
    // drop until release.
    drop_check();
  }
}

void Lifter::pick_check() {
  // After a drop both calls run, and the second has the last word on what they share, so "Dec"
  // ends false. Before any drop only the first runs and leaves "Dec" true.
  if (isPickable && pitch_reading(Graber) >= 320) first_pick_effects();
  if (isPickable && pitch_reading(Graber) >= 320 && dropped) repeat_pick_effects();
}

void Lifter::drop_check() {
  // Below 320 covers two poses: tipped past the horizon, such as 5 or 30, and curled higher than
  // 40 degrees, such as 300. The test is repeated every frame, so the effects are applied again
  // while the pose lasts, and a step added to them must bear repetition.
  if (!isPickable && isDropable && pitch_reading(Graber) < 320) {
    // Goes first because it shows Arrow2, which the final effects then hide; in the other order
    // the arrow would stay.
    drop_effects(false);
    if (count == 2) final_drop_effects();
  }
}

void Lifter::first_pick_effects() {
  const int L = LevelSelection::LevelNo;
  Ground.set_active(true);
  set_param(GSoil, "INC1", true);
  set_param(entry(Soil, L), "Dec", true);
  entry(SArrow, L).set_active(false);
  DArrow1.set_active(false);
  DArrow2.set_active(true);
  entry(Arrow1, L).set_active(true);
  entry(Dust, L).set_active(true);
  carrying_ = true;
}

void Lifter::repeat_pick_effects() {
  const int L = LevelSelection::LevelNo;
  Ground.set_active(true);
  set_param(GSoil, "INC1", true);
  set_param(entry(Soil, L), "Dec", false);
  entry(SArrow, L).set_active(false);
  entry(Arrow1, L).set_active(true);
  DArrow1.set_active(false);
  DArrow2.set_active(true);
  entry(Arrow2, L).set_active(false);
  entry(Dust1, L).set_active(true);
  carrying_ = true;
}

void Lifter::drop_effects(bool scripted) {
  const int L = LevelSelection::LevelNo;
  // Left unset by the scripted drop, so `dropped` keeps meaning a drop made with the bucket;
  // level1anim2 calls the repeat effects directly and doesn't need it.
  if (!scripted) dropped = true;
  set_param(GSoil, "INC1", false);
  start_sequence(GroundDelay());
  RawMaterial.set_active(true);
  if (L == 9 && !scripted) RawM1.set_active(true);
  entry(SArrow, L).set_active(true);
  entry(Arrow1, L).set_active(false);
  entry(Arrow2, L).set_active(true);
  DArrow1.set_active(true);
  DArrow2.set_active(false);
  entry(Dust2, L).set_active(true);
  entry(Dust4, L).set_active(true);
  carrying_ = false;
}

void Lifter::final_drop_effects() {
  const int L = LevelSelection::LevelNo;
  RawMaterial1.set_active(true);
  if (L == 9) {
    RawM2.set_active(true);
    if (GamePlay* g = game.get()) g->LoaderBtn.set_active(false);
    start_sequence(CubeDelay1());
  }
  C1.set_active(false);
  start_sequence(CubeDelay());
  entry(Arrow1, L).set_active(false);
  entry(Arrow2, L).set_active(false);
  DArrow2.set_active(false);
  entry(Dust3, L).set_active(true);
  entry(Dust5, L).set_active(true);
  delivered_ = true;
}

void Lifter::on_trigger_enter(engine::Collider& other) {
  engine::GameObject& o = other.game_object();
  const int L = LevelSelection::LevelNo;
  GamePlay* g = game.get();
  if (o.compare_tag("Pickables")) {
    isPickable = true;
    count = 0;
  } else if (o.compare_tag("Dropables")) {
    // With neither first load visible this gives 1; the drop shows RawMaterial, the next pick zone
    // resets the count to 0, and the next drop zone makes it 2. Re-entering the drop zone without
    // a new pick keeps the 1, so tipping again isn't taken for the second delivery.
    if (count == 0) count = RawMaterial.active_in_hierarchy() || RawM1.active_in_hierarchy() ? 2 : 1;
    isDropable = true;
  } else if (o.compare_tag("Finish1")) {
    set_drag(3);
    if (g) entry(g->Parking, L).set_active(false);
    start_sequence(CompleteDelay());
  } else if (o.compare_tag("_Trigger4")) {
    if (g) g->Cube.set_active(false);
    C3.set_active(false);
    if (g) {
      entry(g->Arrow3, L).set_active(true);
      entry(g->SArrow, L).set_active(false);
    }
    start_sequence(PanelDelay());
  } else if (o.compare_tag("pick1")) {
    set_drag(10);
    start_sequence(level1anim());
    o.ref().destroy();  // at the end of the frame: the excavator's first load comes once
  } else if (o.compare_tag("pick2")) {
    set_drag(10);
    start_sequence(level1anim2());
  } else if (o.compare_tag("drop1")) {
    set_drag(10);
    if (g) set_param(g->excavator2, "drop", true);
    start_sequence(level1drop());
  }
}

void Lifter::on_trigger_exit(engine::Collider& other) {
  engine::GameObject& o = other.game_object();
  if (o.compare_tag("Pickables")) isPickable = false;
  else if (o.compare_tag("Dropables")) isDropable = false;
}

void Lifter::panelfalse() {
  if (GamePlay* g = game.get()) entry(g->BlackPanel1, 0).set_active(false);
}

// Replaces the drag without saving the old value, so the sequences that end a hold set 0 rather
// than restoring it. When holds overlap, the last write wins.
void Lifter::set_drag(float drag) {
  if (auto* body = game_object().get_component<engine::RigidBody>()) body->set_drag(drag);
}

engine::Sequence Lifter::CompleteDelay() {
  co_await engine::seconds(3);
  set_drag(0);
  if (GamePlay* g = game.get()) g->Complete();
}

engine::Sequence Lifter::PanelDelay() {
  co_await engine::seconds(3);
  if (GamePlay* g = game.get()) entry(g->BlackPanel1, LevelSelection::LevelNo).set_active(true);
  Truck.set_active(false);
}

engine::Sequence Lifter::GroundDelay() {
  co_await engine::seconds(3);
  Ground.set_active(false);
}

engine::Sequence Lifter::CubeDelay() {
  co_await engine::seconds(3);
  C2.set_active(true);
}

engine::Sequence Lifter::CubeDelay1() {
  co_await engine::seconds(3);
  C3.set_active(true);
}

engine::Sequence Lifter::level1anim() {
  co_await engine::seconds(0);
  if (GamePlay* g = game.get()) set_param(g->excavator2, "pick", true);
  first_pick_effects();
  co_await engine::seconds(4);
  set_drag(0);
}

engine::Sequence Lifter::level1anim2() {
  co_await engine::seconds(0);
  // Clears what the "drop1" volume set, before the second pick's effects.
  if (GamePlay* g = game.get()) set_param(g->excavator2, "drop", false);
  repeat_pick_effects();
  co_await engine::seconds(5);
  set_drag(0);
}

engine::Sequence Lifter::level1drop() {
  co_await engine::seconds(1);
  drop_effects(true);
  pick2.set_active(true);
  // The drag stays 10 until a "pick2" sequence ends.
}

// Delivered is tested first and never cleared, so Finish stays the answer even if the bucket picks
// up again. Scripted drops don't set it; after one, the answer is Pick.
Lifter::NextStep Lifter::next_step() const {
  if (delivered_) return NextStep::Finish;
  return carrying_ ? NextStep::Drop : NextStep::Pick;
}

}  // namespace game
