// AudioSource: a sound clip with volume and loop flag. Game code plays and
// stops it; the windowed runtime's sound output plays what is playing, scaled by
// the global listener volume (Engine::listener_volume). Headless, nothing is heard
// but the state is the same.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {

class AudioSource : public Component {
  SD_COMPONENT(AudioSource)
 public:
  std::string clip;       // asset name, e.g. "engine_hum"
  float volume = 1.0f;
  bool loop = false;
  bool play_on_awake = false;
  float pitch = 1.0f;     // the engine sound raises it with speed

  void play();
  void stop();
  bool playing() const { return playing_; }
  // Bumped by every play(), so the output restarts a clip played again.
  unsigned play_count() const { return play_count_; }
  // The output calls this when a one-shot clip has run out.
  void finished() { playing_ = false; }

  static void describe(Binder<AudioSource>& b);
  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  unsigned play_count_ = 0;
};

}  // namespace engine
