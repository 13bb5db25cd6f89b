// SceneLink: a button-bound operation that loads a named scene ("Load"), and one
// that quits the application ("Quit"). Menus wire their buttons to it.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {

class SceneLink : public Component {
  SD_COMPONENT(SceneLink)
 public:
  std::string scene;
  void Load();
  void Quit();
  static void describe(Binder<SceneLink>& b) {
    b.field("scene", &SceneLink::scene);
    b.op("Load", &SceneLink::Load).op("Quit", &SceneLink::Quit);
  }
};

}  // namespace engine
