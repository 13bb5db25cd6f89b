// Trailer: the task component of the truck with trailer (level 8).
//
// Reaching the volume tagged "Finish1" brakes the truck, hides the level's
// target marker and completes the level 3 seconds of game time later; a volume
// tagged "_Fail" fails it at once. Unlike the dump truck's finish, it pays no
// cash and writes no unlock entry. The volume stays: each new entry acts again.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class GamePlay;

class Trailer : public engine::Component {
  SD_COMPONENT(Trailer)
 public:
  engine::CRef<GamePlay> game;  // the level controller

  static void describe(engine::Binder<Trailer>& b);

  void start() override;
  void on_trigger_enter(engine::Collider& other) override;
  engine::Sequence CompleteDelay();
};

}  // namespace game
