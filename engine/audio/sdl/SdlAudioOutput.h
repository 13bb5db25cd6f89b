// SdlAudioOutput: makes the world's AudioSources heard through SDL2_mixer.
//
// An engine system: after late update, every frame, it brings the mixer in line
// with the sources. A source that is playing, enabled and on an object active in
// the hierarchy sounds on a mixer channel of its own, at
// volume x Engine::listener_volume() and at its pitch (the engine sound rises with
// speed while it plays). play() again (or a new clip) restarts it, stop() or
// deactivation halts it, a one-shot that has run out is told finished(), and a
// destroyed object's channel is freed. Sources are tracked by object handle, and a source's pointer
// is used only after its handle still resolves to an object that owns it.
//
// Clips are <asset_dir>/sounds/<clip>.wav, loaded once. A missing clip logs one
// line; its source stays silent (a one-shot of it is finished at once).
//
// No sound device (CI, headless, SDL_AUDIODRIVER that does not open) is not an
// error: open() logs one info line and returns a silent output, which still ends
// one-shots after their clip's length (clip_seconds) so game flow does not
// depend on a sound card. Sounds run on real time: the time scale does not stretch them.
//
// Only one output holds the mixer at a time (SDL2_mixer is process-wide); another
// opened meanwhile is silent. Remove the output from the engine before it is
// destroyed.
//
//   auto audio = engine::SdlAudioOutput::open("assets");
//   engine.add_system(audio.get());   ...   engine.remove_system(audio.get());
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

struct Mix_Chunk;

namespace engine {

class AudioSource;
class PitchedVoice;

class SdlAudioOutput : public EngineSystem {
 public:
  static std::unique_ptr<SdlAudioOutput> open(const std::string& asset_dir);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  void after_late_update(Engine& engine) override;

  // Silences everything at once and keeps it silent (window focus lost, app paused);
  // sounds go on underneath, so one-shots still end on time.
  void set_muted(bool muted);
  bool muted() const { return muted_; }

  // True when there is no sound device: nothing is heard, state still runs.
  bool silent() const { return !device_; }
  const std::string& asset_dir() const { return asset_dir_; }

  // The mixer channel a source sounds on, or -1 (not sounding, silent, missing clip).
  int channel_of(const AudioSource& source) const;
  // Sources currently sounding (tracked), and mixer channels they hold.
  size_t sounding_count() const { return tracks_.size(); }
  size_t channels_in_use() const;

 private:
  struct Track {
    ObjectRef object;
    const Component* identity = nullptr;  // compared, never dereferenced
    AudioSource* source = nullptr;        // used only after `object` is seen to own `identity`
    std::string clip;
    unsigned play_count = 0;
    int channel = -1;
    int volume = 0;                    // mixer volume before muting
    bool unplayable = false;           // missing clip: silent; a one-shot ends at once
    double remaining_seconds = 0;      // silent output: clip time left of a one-shot
    bool seen = false;
  };

  SdlAudioOutput(std::string asset_dir, bool device);
  bool still_owned(const Track& t) const;
  void begin(Track& t, Engine& engine);
  void apply(Track& t, Engine& engine);
  bool ended(Track& t, double dt);
  void release(Track& t);
  int acquire_channel();
  Mix_Chunk* chunk(const std::string& clip);
  int mix_volume(const AudioSource& s, const Engine& engine) const;
  double silent_length(const std::string& clip);

  std::string asset_dir_;
  bool device_ = false;
  int device_channels_ = 2;  // chunks are converted to the device's layout
  bool muted_ = false;
  std::vector<Track> tracks_;
  std::vector<std::unique_ptr<PitchedVoice>> voices_;  // one per mixer channel
  std::vector<int> free_channels_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: could not load
  std::unordered_map<std::string, double> silent_lengths_;  // 0: could not read
};

}  // namespace engine
