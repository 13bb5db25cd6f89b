/*
 * Plays a clip at a variable rate by stepping a fractional read position and blending the two
 * nearest frames. start() resets the plain fields and sets done_ last; from then on only render()
 * moves the position, while pitch, loop and done cross threads as atomics. Pitch and loop are read
 * once per buffer, so a change is heard from the next buffer on.
 */
#include "engine/audio/sdl/PitchedVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

void PitchedVoice::start(const int16_t* samples, size_t frames, int channels, bool loop, float pitch) {
  samples_ = samples;
  frames_ = samples ? frames : 0;
  channels_ = std::max(1, channels);
  position_ = 0;
  set_pitch(pitch);
  loop_.store(loop, std::memory_order_relaxed);
  done_.store(frames_ == 0, std::memory_order_release);
}

void PitchedVoice::set_pitch(float pitch) {
  if (!std::isfinite(pitch)) pitch = 1.0f;
  pitch_.store(std::clamp(pitch, kMinPitch, kMaxPitch), std::memory_order_relaxed);
}

void PitchedVoice::render(int16_t* out, size_t frames) {
  const size_t ch = size_t(channels_);
  if (done_.load(std::memory_order_relaxed)) {
    std::memset(out, 0, frames * ch * sizeof(int16_t));
    return;
  }
  const double step = pitch_.load(std::memory_order_relaxed);
  const bool loop = loop_.load(std::memory_order_relaxed);
  const double length = double(frames_);
  for (size_t f = 0; f < frames; ++f) {
    const size_t i0 = size_t(position_);
    const double t = position_ - double(i0);
    // The frame after the last one is the first when looping (a seamless wrap);
    // a one-shot holds its last frame for the final fraction.
    const size_t i1 = i0 + 1 < frames_ ? i0 + 1 : (loop ? 0 : i0);
    const int16_t* a = samples_ + i0 * ch;
    const int16_t* b = samples_ + i1 * ch;
    for (size_t c = 0; c < ch; ++c)
      out[f * ch + c] = int16_t(std::lround(a[c] + (b[c] - a[c]) * t));

    position_ += step;
    if (position_ >= length) {
      if (loop) {
        // One step can pass the end by more than a whole clip, so a single subtraction is not
        // enough: at pitch 4 a 3-frame clip goes from 2 to 6, and fmod brings it to 0.
        position_ = std::fmod(position_, length);
      } else {
        std::memset(out + (f + 1) * ch, 0, (frames - f - 1) * ch * sizeof(int16_t));
        done_.store(true, std::memory_order_release);
        return;
      }
    }
  }
}

}  // namespace engine
