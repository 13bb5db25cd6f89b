/*
 * Runs the chase as a chain of sequences: each round lights the pieces once, then starts its
 * successor and ends.
 */
#include "game/props/Arrow.h"

#include "engine/core/Time.h"

namespace game {

void Arrow::describe(engine::Binder<Arrow>& b) {
  b.field("Arrow1", &Arrow::Arrow1).field("Arrow2", &Arrow::Arrow2).field("Arrow3", &Arrow::Arrow3).field("Speed", &Arrow::Speed);
  b.op("ArrowMove", &Arrow::ArrowMove);
}

void Arrow::start() {
  time().time_scale = 1;
  start_sequence(ArrowMove());
}

engine::Sequence Arrow::ArrowMove() {
  // Also keeps piece 3 of the previous round lit: with Speed 0.4 the switches come at 0.4, 0.8,
  // 1.2 and 1.6 s.
  co_await engine::seconds(Speed);
  Arrow1.set_active(true);
  Arrow2.set_active(false);
  Arrow3.set_active(false);
  co_await engine::seconds(Speed);
  Arrow1.set_active(false);
  Arrow2.set_active(true);
  Arrow3.set_active(false);
  co_await engine::seconds(Speed);
  Arrow1.set_active(false);
  Arrow2.set_active(false);
  Arrow3.set_active(true);
  // A fresh round; this one ends here.
  start_sequence(ArrowMove());
}

}  // namespace game
