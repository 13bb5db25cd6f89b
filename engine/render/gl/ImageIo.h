// ImageIo: reading and writing image files (PNG, JPEG, ... through stb_image).
//
// Images are 8-bit RGBA, rows stored top row first, exactly as in the file. The
// stb implementations are compiled privately into ImageIo.cpp (static linkage),
// so nothing here clashes with the stb code inside other libraries.
//
//   PixelImage img;  std::string err;
//   if (!load_image("assets/textures/sand.png", &img, &err)) log_warn(err);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first

  // Pixel at column x, row y (row 0 is the top).
  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Any format stb_image reads, converted to RGBA. False with a message naming the file.
bool load_image(const std::string& path, PixelImage* out, std::string* error);

// Writes a PNG; `channels` 3 drops the alpha channel, 4 keeps it.
bool write_png(const std::string& path, const PixelImage& image, int channels, std::string* error);

}  // namespace engine
