/*
 * Matches a list of tracks to the playing sources once a frame and sounds them through SDL2_mixer,
 * or counts their time down when there is no device. after_late_update() drops tracks whose source
 * is gone, then begins, restarts, updates or ends the others and releases those it did not see. A
 * mixer channel and its PitchedVoice share one index in voices_, and a channel number is either
 * held by a track or waits in free_channels_. Chunks and silent lengths are cached by clip name,
 * failures included, so a bad clip is tried and logged once.
 */
#include "engine/audio/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/sdl/PitchedVoice.h"
#include "engine/audio/sdl/WavInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 16;

// SDL2_mixer has one mixer per process, so at most one output may own it.
bool g_mixer_owned = false;

// `len` counts bytes: 4096 bytes of stereo are 4096 / 2 / 2 = 1024 frames. The voice has the
// device's channel count because begin() starts it with device_channels_.
void SDLCALL voice_effect(int, void* stream, int len, void* voice) {
  auto* v = static_cast<PitchedVoice*>(voice);
  // The mixer hands us the channel's samples in the device format (S16, interleaved);
  // the voice replaces them with the clip read at its own rate.
  v->render(static_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t) / size_t(v->channels()));
}

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(const std::string& asset_dir) {
  auto silent = [&](const std::string& why) {
    log_info("sound: " + why + "; running silent");
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(asset_dir, false));
  };
  if (g_mixer_owned) return silent("the mixer is already used by another sound output");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return silent(std::string("no sound device (") + SDL_GetError() + ")");
  // The device may choose its own rate and channel count, as Mix_LoadWAV converts clips to
  // whatever was opened. The sample format may not change, because PitchedVoice reads and writes
  // int16_t.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    std::string why = std::string("no sound device (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent(why);
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (format != AUDIO_S16SYS || channels < 1) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent("the sound device offers no 16-bit output");
  }
  // Taken only once the mixer is open and its format accepted. The silent outputs returned above
  // have device_ false, so their destructor leaves the mixer and this flag alone.
  g_mixer_owned = true;
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(asset_dir, true));
  out->device_channels_ = channels;
  log_info("sound: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
           " at " + std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channel(s)");
  return out;
}

SdlAudioOutput::SdlAudioOutput(std::string asset_dir, bool device)
    : asset_dir_(std::move(asset_dir)), device_(device) {}

SdlAudioOutput::~SdlAudioOutput() {
  if (!device_) return;
  // The audio thread reads chunk memory through the voices, so the channels must stop before the
  // chunks are freed, and the mixer closes before voices_ is destroyed with the other members.
  for (auto& t : tracks_) release(t);
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_mixer_owned = false;
}

void SdlAudioOutput::after_late_update(Engine& engine) {
  const double dt = engine.time().unscaled_delta_time;

  // Sources whose object is gone (or no longer owns them) are never touched again.
  std::erase_if(tracks_, [&](Track& t) {
    t.seen = false;
    if (still_owned(t)) return false;
    release(t);
    return true;
  });

  // Holds positions, not pointers, because push_back below may move the tracks. It is built after
  // the erase above, and nothing more is erased until the pass is over, so the positions here and
  // in `done` stay right.
  std::unordered_map<const Component*, size_t> index;
  for (size_t i = 0; i < tracks_.size(); ++i) index.emplace(tracks_[i].identity, i);

  std::vector<size_t> done;
  for (GameObject* o : engine.world().objects_in_order()) {
    // An object on its way out (destroyed this frame) starts no sound.
    if (!o->active_in_hierarchy() || o->pending_destroy()) continue;
    for (AudioSource* s : o->get_components<AudioSource>()) {
      if (!s->enabled() || !s->playing()) continue;
      auto it = index.find(s);
      if (it == index.end()) {
        Track t;
        t.object = o->ref();
        t.identity = s;
        t.source = s;
        index.emplace(s, tracks_.size());
        tracks_.push_back(std::move(t));
        Track& nt = tracks_.back();
        nt.seen = true;
        begin(nt, engine);
        // Checked with no time spent: a one-shot that cannot play finishes in the frame it began,
        // while a playable one keeps its full length.
        if (ended(nt, 0)) done.push_back(tracks_.size() - 1);
        continue;
      }
      Track& t = tracks_[it->second];
      t.seen = true;
      // The counter tells a repeated play() from a sound that simply goes on, since playing() is
      // true in both cases.
      if (t.play_count != s->play_count() || t.clip != s->clip) {
        release(t);
        begin(t, engine);
        if (ended(t, 0)) done.push_back(it->second);
        continue;
      }
      if (ended(t, dt)) {
        done.push_back(it->second);
        continue;
      }
      apply(t, engine);
    }
  }

  // One-shots that ran out: free their channel, then tell the source.
  for (size_t i : done) {
    Track& t = tracks_[i];
    release(t);
    t.seen = false;
    // This clears playing(); otherwise the next frame would find the source without a track and
    // start the clip again.
    t.source->finished();
  }
  // Stopped, disabled, deactivated or finished: silence and forget.
  for (auto& t : tracks_)
    if (!t.seen) release(t);
  std::erase_if(tracks_, [](const Track& t) { return !t.seen; });
}

bool SdlAudioOutput::still_owned(const Track& t) const {
  GameObject* o = t.object.get();
  if (!o) return false;
  for (const auto& c : o->components())
    if (c.get() == t.identity) return true;
  return false;
}

// The track must hold no channel on entry, because its number is overwritten here and would never
// return to free_channels_. That is why a restart calls release() first.
void SdlAudioOutput::begin(Track& t, Engine& engine) {
  const AudioSource& s = *t.source;
  // Recorded before anything can fail, so an unplayable looping source still matches on later
  // frames and is not begun again each time.
  t.clip = s.clip;
  t.play_count = s.play_count();
  t.channel = -1;
  t.unplayable = false;
  t.remaining_seconds = 0;

  if (!device_) {
    t.remaining_seconds = silent_length(s.clip);
    t.unplayable = t.remaining_seconds <= 0;
    return;
  }
  Mix_Chunk* c = chunk(s.clip);
  if (!c) {
    t.unplayable = true;
    return;
  }
  const int ch = acquire_channel();
  if (ch < 0) {
    t.unplayable = true;
    return;
  }
  PitchedVoice& v = *voices_[size_t(ch)];
  const size_t frames = c->alen / (sizeof(int16_t) * size_t(device_channels_));
  // start() writes fields that render() reads without a lock. The channel has just come off the
  // free list, so it is not playing and the voice is not yet installed as its effect.
  v.start(reinterpret_cast<const int16_t*>(c->abuf), frames, device_channels_, s.loop, s.pitch);
  t.volume = mix_volume(s, engine);
  Mix_Volume(ch, muted_ ? 0 : t.volume);
  // The chunk loops forever underneath; the voice decides when a one-shot is over.
  const bool playing = Mix_RegisterEffect(ch, voice_effect, nullptr, &v) != 0 &&
                       Mix_PlayChannel(ch, c, -1) >= 0;
  if (!playing) {
    log_warn("sound: cannot play '" + s.clip + "': " + Mix_GetError());
    // The effect may have been registered even though playing failed, so it is removed before
    // another track can get the channel.
    Mix_UnregisterAllEffects(ch);
    free_channels_.push_back(ch);
    t.unplayable = true;
    return;
  }
  t.channel = ch;
}

void SdlAudioOutput::apply(Track& t, Engine& engine) {
  if (t.channel < 0) return;
  const AudioSource& s = *t.source;
  t.volume = mix_volume(s, engine);
  Mix_Volume(t.channel, muted_ ? 0 : t.volume);
  PitchedVoice& v = *voices_[size_t(t.channel)];
  v.set_pitch(s.pitch);
  v.set_loop(s.loop);
}

// Tells whether the source is due its finished() call. An unplayable one-shot ends at once, while
// an unplayable loop stays tracked in silence. Without a device the clip's length runs down at the
// clamped pitch: 2 seconds at pitch 4 last 0.5 seconds, and the countdown stands still while
// `loop` is set. With a device the voice decides.
bool SdlAudioOutput::ended(Track& t, double dt) {
  const AudioSource& s = *t.source;
  if (t.unplayable) return !s.loop;
  if (!device_) {
    if (s.loop) return false;
    float pitch = std::isfinite(s.pitch) ? s.pitch : 1.0f;
    t.remaining_seconds -= dt * std::clamp(pitch, PitchedVoice::kMinPitch, PitchedVoice::kMaxPitch);
    return t.remaining_seconds <= 0;
  }
  return t.channel >= 0 && voices_[size_t(t.channel)]->done();
}

// Does nothing for a track without a channel, so a finished track can pass through here twice in
// one frame without its channel being listed as free twice.
void SdlAudioOutput::release(Track& t) {
  if (t.channel < 0) return;
  // Halting takes the mixer lock, so once it returns the voice is no longer in use.
  Mix_HaltChannel(t.channel);
  Mix_UnregisterAllEffects(t.channel);
  free_channels_.push_back(t.channel);
  t.channel = -1;
}

int SdlAudioOutput::acquire_channel() {
  if (free_channels_.empty()) {
    const int have = int(voices_.size());
    // Grows from 0 to 16, then 32, then 64 channels. Voices sit behind unique_ptr so that growing
    // the vector does not move one that the mixer's effect still points to.
    const int want = std::max(kFirstChannels, have * 2);
    const int got = Mix_AllocateChannels(want);
    if (got <= have) {
      log_warn("sound: cannot allocate more mixer channels than " + std::to_string(have));
      return -1;
    }
    // Lower channels first, so a quiet scene keeps to the first few.
    for (int c = have; c < got; ++c) voices_.push_back(std::make_unique<PitchedVoice>());
    for (int c = got - 1; c >= have; --c) free_channels_.push_back(c);
  }
  const int ch = free_channels_.back();
  free_channels_.pop_back();
  return ch;
}

Mix_Chunk* SdlAudioOutput::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  if (clip.empty()) {
    log_warn("sound: a source has no clip set; it stays silent");
  } else {
    const std::string path = clip_path(asset_dir_, clip);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      log_warn("sound: clip '" + clip + "' not found (" + path + "); its sources stay silent");
    } else if (!(c = Mix_LoadWAV(path.c_str()))) {
      log_warn("sound: cannot load clip '" + clip + "' (" + path + "): " + Mix_GetError());
    }
  }
  chunks_.emplace(clip, c);
  return c;
}

double SdlAudioOutput::silent_length(const std::string& clip) {
  auto it = silent_lengths_.find(clip);
  if (it != silent_lengths_.end()) return it->second;
  double seconds = 0;
  if (clip.empty()) {
    log_warn("sound: a source has no clip set; it stays silent");
  } else {
    seconds = clip_seconds(asset_dir_, clip);
    if (seconds <= 0)
      log_warn("sound: clip '" + clip + "' not found or not a PCM WAV (" + clip_path(asset_dir_, clip) +
               "); its sources stay silent");
  }
  silent_lengths_.emplace(clip, seconds);
  return seconds;
}

// A source at 0.5 under a listener volume of 0.5 gets 0.25 * 128 = 32. A product above 1 is held
// at full volume.
int SdlAudioOutput::mix_volume(const AudioSource& s, const Engine& engine) const {
  const float v = s.volume * engine.listener_volume();
  if (!(v > 0)) return 0;  // also NaN
  return int(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

// Each track keeps its unmuted volume, so unmuting can restore it here. begin() and apply() check
// muted_ as well, which keeps later sounds quiet.
void SdlAudioOutput::set_muted(bool muted) {
  muted_ = muted;
  if (!device_) return;
  // At once, not at the next frame: focus loss can stop the frame loop.
  for (auto& t : tracks_)
    if (t.channel >= 0) Mix_Volume(t.channel, muted ? 0 : t.volume);
}

int SdlAudioOutput::channel_of(const AudioSource& source) const {
  for (const auto& t : tracks_)
    if (t.identity == &source) return t.channel;
  return -1;
}

size_t SdlAudioOutput::channels_in_use() const {
  return size_t(std::count_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.channel >= 0; }));
}

}  // namespace engine
