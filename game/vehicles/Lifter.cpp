#include "game/vehicles/Lifter.h"

#include "game/level/GamePlay.h"

namespace game {

void Lifter::describe(engine::Binder<Lifter>& b) {
  b.field("DArrow1", &Lifter::DArrow1)
      .field("SArrow", &Lifter::SArrow)
      .field("Arrow2", &Lifter::Arrow2)
      .field("game", &Lifter::game)
      .field("LoadingAnimation", &Lifter::LoadingAnimation)
      .field("L1sceenCam", &Lifter::L1sceenCam)
      .field("Controls", &Lifter::Controls)
      .field("Ground", &Lifter::Ground)
      .field("RawMaterial", &Lifter::RawMaterial)
      .field("RawMaterial1", &Lifter::RawMaterial1);
}

}  // namespace game
