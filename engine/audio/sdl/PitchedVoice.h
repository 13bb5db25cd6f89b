// PitchedVoice: plays one clip at a variable rate, for a source's `pitch`.
//
// The sound output gives every mixer channel one voice and installs it as that
// channel's effect: the mixer keeps the chunk looping, and the voice overwrites
// each buffer with the clip read from its own position, `pitch` frames per output
// frame, linearly interpolated. So the engine sound can rise smoothly with speed
// while it plays, and a looped clip wraps without a seam at any pitch. A one-shot
// voice ends by itself (done()) after frames / pitch output frames.
//
// Threads: start() only while the voice is not installed (the mixer cannot call
// render()); set_pitch/set_loop/done from the game thread at any time.
//
//   voice.start(samples, frames, 2, /*loop=*/true, 1.0f);  voice.set_pitch(1.4f);
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

class PitchedVoice {
 public:
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 4.0f;

  // `samples` holds `frames` interleaved frames of `channels` 16-bit samples; it
  // must stay valid until the voice is started again or dropped.
  void start(const int16_t* samples, size_t frames, int channels, bool loop, float pitch);
  void set_pitch(float pitch);  // clamped to [kMinPitch, kMaxPitch]; NaN reads as 1
  void set_loop(bool loop) { loop_.store(loop, std::memory_order_relaxed); }
  // A one-shot has played to its end (always false while looping).
  bool done() const { return done_.load(std::memory_order_acquire); }
  int channels() const { return channels_; }

  // Audio thread: fills `frames` interleaved frames (same channel count as the clip).
  void render(int16_t* out, size_t frames);

 private:
  const int16_t* samples_ = nullptr;
  size_t frames_ = 0;
  int channels_ = 1;
  double position_ = 0;  // in clip frames; touched only by render() once started
  std::atomic<float> pitch_{1.0f};
  std::atomic<bool> loop_{false};
  std::atomic<bool> done_{true};
};

}  // namespace engine
