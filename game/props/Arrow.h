// Arrow: a guide arrow of three pieces that light up in turn, 1, 2, 3, 1, ...,
// each for `Speed` seconds of game time; during the first `Speed` seconds the
// pieces keep the arrangement the scene gave them. Starting it also sets the
// time scale to 1. Hiding the object ends the chase for good.
//
//   {"type": "Arrow", "Arrow1": "a1", "Arrow2": "a2", "Arrow3": "a3", "Speed": 0.4}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class Arrow : public engine::Component {
  SD_COMPONENT(Arrow)
 public:
  engine::ObjectRef Arrow1;
  engine::ObjectRef Arrow2;
  engine::ObjectRef Arrow3;
  float Speed = 0;  // seconds each piece shows

  static void describe(engine::Binder<Arrow>& b);
  void start() override;
  engine::Sequence ArrowMove();
};

}  // namespace game
