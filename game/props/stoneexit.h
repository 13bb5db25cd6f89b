// stoneexit: counts the rocks (tag "rock") that leave its trigger volume. Each
// exit takes one off `daamge` and shows the new count in `damage`; the exit
// that brings the count to 0 shows `compltepanel`. The count goes on falling
// below 0, and every exit counts, also of a rock that came back in.
//
//   {"type": "stoneexit", "damage": "/Canvas/Hud/RocksLeft", "compltepanel": "/Canvas/RocksDone"}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/ui/Ui.h"

namespace game {

class stoneexit : public engine::Component {
  SD_COMPONENT(stoneexit)
 public:
  engine::CRef<engine::Text> damage;  // the remaining count
  engine::ObjectRef compltepanel;     // shown when the count reaches 0
  int daamge = 12;                    // rocks still to go

  static void describe(engine::Binder<stoneexit>& b);
  void on_trigger_exit(engine::Collider& other) override;
};

}  // namespace game
