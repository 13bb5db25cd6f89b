// GlTextureCache: GL textures by asset name, loaded on first use from
// `<asset_dir>/textures/<name>.png` (a name with an extension is taken as is).
//
// Textures repeat, have mipmaps and anisotropic filtering where the GPU has it
// (never on a software rasteriser, whose anisotropic filter can stall a frame). Rows are uploaded bottom row first, so v = 0 is the bottom of the image
// (ImGui::PixelImage callers pass uv0 = (0, 1), uv1 = (1, 0) to show it upright).
// A file that is missing or does not decode gives a magenta checker texture,
// reported once per name; the game keeps running.
//
//   GlTextureCache tex;  tex.init("/usr/share/sitedrive/assets", 8);
//   glBindTexture(GL_TEXTURE_2D, tex.get("gravel"));
#pragma once
#include <string>
#include <unordered_map>

#include "engine/render/gl/ImageIo.h"

namespace engine {

// Uploads an RGBA image as a repeating, mipmapped 2D texture; returns its GL name.
unsigned upload_texture(const PixelImage& image, float max_anisotropy);

// The current context draws through a CPU rasteriser (llvmpipe, softpipe, ...).
bool is_software_rasteriser();

class GlTextureCache {
 public:
  GlTextureCache() = default;
  ~GlTextureCache() { release(); }
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // Needs a current context: creates the white and checker textures.
  // `max_anisotropy` 1 turns anisotropic filtering off.
  void init(std::string asset_dir, float max_anisotropy);
  void release();

  // The texture for `name`, loading it on first use; the checker if it cannot be read.
  unsigned get(const std::string& name);
  // A 1x1 white texture, for materials without a main texture.
  unsigned white() const { return white_; }
  unsigned checker() const { return checker_; }
  std::string path_of(const std::string& name) const;
  // The anisotropy textures are filtered with (1: none).
  float anisotropy() const { return anisotropy_; }

 private:
  std::string asset_dir_;
  std::unordered_map<std::string, unsigned> by_name_;
  unsigned white_ = 0, checker_ = 0;
  float anisotropy_ = 1;
};

}  // namespace engine
