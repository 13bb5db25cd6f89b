// ShowHide: a scene's own switch for panels that close themselves, such as the
// first-run start panel (hide it, show the engine-start control) or a level's
// instruction banner. `Apply` hides every object of `hide`, then shows every
// object of `show`.
//
//   {"type": "ShowHide", "hide": ["/Canvas/StartPanel"], "show": ["/Canvas/Hud/EngineStart"]}
//   "on_click": [{"target": "startok", "call": "ShowHide.Apply"}]
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class ShowHide : public engine::Component {
  SD_COMPONENT(ShowHide)
 public:
  std::vector<engine::ObjectRef> hide;
  std::vector<engine::ObjectRef> show;

  void Apply() {
    for (auto& o : hide) o.set_active(false);
    for (auto& o : show) o.set_active(true);
  }

  static void describe(engine::Binder<ShowHide>& b) {
    b.field("hide", &ShowHide::hide).field("show", &ShowHide::show).op("Apply", &ShowHide::Apply);
  }
};

}  // namespace game
