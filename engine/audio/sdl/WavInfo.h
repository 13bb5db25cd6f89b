// WavInfo: the format and length of a PCM WAV file, read from its header only.
//
// Used where the length of a clip matters without decoding it: a silent sound
// output ends one-shots after their real duration, and asset checks verify the
// declared format.
//
//   double s = engine::clip_seconds("assets", "click");   // 0.06
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct WavInfo {
  int sample_rate = 0;
  int channels = 0;
  int bits_per_sample = 0;
  uint64_t frames = 0;       // samples per channel
  uint64_t data_offset = 0;  // byte offset of the first sample in the file
  double seconds() const { return sample_rate > 0 ? double(frames) / sample_rate : 0.0; }
};

// nullopt when the file is missing, truncated, or not integer PCM.
std::optional<WavInfo> read_wav_info(const std::string& path);

// Path of a clip by asset name: <asset_dir>/sounds/<clip>.wav
std::string clip_path(const std::string& asset_dir, const std::string& clip);

// Duration of a clip in seconds; 0 when it cannot be read (nothing to wait for).
double clip_seconds(const std::string& asset_dir, const std::string& clip);

}  // namespace engine
