/*
 * Decodes image files into RGBA buffers and encodes such buffers as PNG. Both functions report
 * failure through their return value and, when `error` is not null, a message naming the file.
 */
#include "engine/render/gl/ImageIo.h"

#include <cstring>

// The one translation unit of ours that compiles stb's decoders and PNG writer.
// Static linkage keeps the symbols private: libstb and ImGui carry their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {

bool load_image(const std::string& path, PixelImage* out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb deliver four channels whatever the file holds; `n` only receives the
  // file's own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = "cannot read image '" + path + "': " + stbi_failure_reason();
    return false;
  }
  // `out` is first written here, so a failed load leaves it unchanged.
  out->width = w;
  out->height = h;
  out->rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool write_png(const std::string& path, const PixelImage& image, int channels, std::string* error) {
  // stb gets a bare pointer without a length, so the size must match exactly: 2x2 needs 16 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4 || (channels != 3 && channels != 4)) {
    if (error) *error = "cannot write '" + path + "': empty or malformed image";
    return false;
  }
  std::vector<uint8_t> packed;
  const uint8_t* src = image.rgba.data();
  if (channels == 3) {
    packed.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Pixel 2 moves from byte 8 to byte 6, and its alpha at byte 11 is skipped.
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i)
      std::memcpy(&packed[i * 3], &image.rgba[i * 4], 3);
    src = packed.data();
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, channels, src, image.width * channels)) {
    if (error) *error = "cannot write '" + path + "' (missing folder or no permission?)";
    return false;
  }
  return true;
}

}  // namespace engine
