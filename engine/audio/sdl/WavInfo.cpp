/*
 * Walks the chunks of a RIFF/WAVE file until it reaches the sample data, and works out the clip's
 * length from the sizes without reading samples. The format chunk must come before the data chunk,
 * since the frame size is needed to turn bytes into frames. clip_seconds() turns a failed read
 * into 0.
 */
#include "engine/audio/sdl/WavInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Built byte by byte, so the result does not depend on the host's byte order: 44 AC 00 00 (hex)
// gives 44100.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::optional<WavInfo> read_wav_info(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;

  WavInfo info;
  bool have_fmt = false;
  // Follows the stream position by hand, so that it stands at the first sample once the data
  // chunk's header has been read.
  uint64_t offset = 12;
  std::array<unsigned char, 8> head{};
  while (in.read(reinterpret_cast<char*>(head.data()), head.size())) {
    offset += head.size();
    const uint32_t size = le32(head.data() + 4);
    if (std::memcmp(head.data(), "fmt ", 4) == 0) {
      if (size < 16) return std::nullopt;
      std::array<unsigned char, 16> fmt{};
      if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return std::nullopt;
      const uint16_t tag = le16(fmt.data());
      // 1 = integer PCM; 0xFFFE = extensible, which our tools only write for PCM.
      if (tag != 1 && tag != 0xFFFE) return std::nullopt;
      info.channels = le16(fmt.data() + 2);
      info.sample_rate = int(le32(fmt.data() + 4));
      info.bits_per_sample = le16(fmt.data() + 14);
      // Zero channels or zero bits would make frame_bytes 0 and the division below invalid.
      if (info.channels <= 0 || info.sample_rate <= 0 || info.bits_per_sample % 8 != 0 ||
          info.bits_per_sample == 0)
        return std::nullopt;
      have_fmt = true;
      // 16 bytes of the chunk are already read, and odd-sized chunks carry a pad byte: size 18
      // skips 2 more.
      in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(head.data(), "data", 4) == 0) {
      if (!have_fmt) return std::nullopt;
      const uint64_t frame_bytes = uint64_t(info.channels) * (info.bits_per_sample / 8);
      // A file cut short still plays what it holds; count only the bytes present.
      in.seekg(0, std::ios::end);
      const uint64_t file_size = uint64_t(in.tellg());
      const uint64_t available = file_size > offset ? file_size - offset : 0;
      // If the header declares 88200 bytes but 44100 are present, 4-byte frames give 11025. A
      // partial last frame is dropped.
      info.frames = std::min<uint64_t>(size, available) / frame_bytes;
      info.data_offset = offset;
      return info;
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
    offset += size + (size & 1);
  }
  return std::nullopt;
}

std::string clip_path(const std::string& asset_dir, const std::string& clip) {
  return asset_dir + "/sounds/" + clip + ".wav";
}

double clip_seconds(const std::string& asset_dir, const std::string& clip) {
  auto info = read_wav_info(clip_path(asset_dir, clip));
  return info ? info->seconds() : 0.0;
}

}  // namespace engine
