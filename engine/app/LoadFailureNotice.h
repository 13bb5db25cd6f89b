// LoadFailureNotice: the window's notice of a scene that failed to load mid-game.
// The game is already back on a scene that loads (SceneManager); this tells the
// player why, and takes every press until they close it with "OK".
#pragma once
#include "engine/ui/imgui/UiOverlay.h"

namespace engine {

class SceneManager;

class LoadFailureNotice : public UiOverlay {
 public:
  explicit LoadFailureNotice(SceneManager& scenes) : scenes_(scenes) {}
  void draw(UiRenderer& ui, int window_w, int window_h) override;
  bool modal() const override;

 private:
  SceneManager& scenes_;
};

}  // namespace engine
