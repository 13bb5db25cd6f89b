#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSource::describe(Binder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("pitch", &AudioSource::pitch);
  b.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
}

void AudioSource::play() {
  playing_ = true;
  ++play_count_;
}

void AudioSource::stop() { playing_ = false; }

void AudioSource::awake() {}

// Like other engines: a source set to play on awake starts whenever it is enabled.
void AudioSource::on_enable() {
  if (play_on_awake) play();
}

// An inactive object is silent; like other engines, it does not resume by itself.
void AudioSource::on_disable() { playing_ = false; }

}  // namespace engine
