#include "engine/render/gl/GlTextureCache.h"

#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

unsigned upload_texture(const PixelImage& image, float max_anisotropy) {
  // GL's first row is v = 0, the bottom of the picture.
  std::vector<uint8_t> flipped(image.rgba.size());
  const size_t row = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&flipped[y * row], &image.rgba[(image.height - 1 - y) * row], row);

  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (max_anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, max_anisotropy);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

bool is_software_rasteriser() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  std::string r = renderer;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (r.find(name) != std::string::npos) return true;
  return false;
}

void GlTextureCache::init(std::string asset_dir, float max_anisotropy) {
  release();
  asset_dir_ = std::move(asset_dir);
  anisotropy_ = 1;
  // Mesa's software rasterisers filter anisotropically by visiting every texel
  // in the box around the pixel's footprint, at the mip level of the
  // footprint's short side. A face seen nearly edge-on gives one 2x2 pixel quad
  // a footprint that is long and thin: millions of texels, and one rasteriser
  // thread spins for seconds or minutes while the frame waits. So there:
  // trilinear only (which is also far cheaper per pixel).
  bool software = is_software_rasteriser();
  if (!software && (engine::gl::has_extension("GL_EXT_texture_filter_anisotropic") ||
                    engine::gl::has_extension("GL_ARB_texture_filter_anisotropic"))) {
    GLfloat max = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max);
    anisotropy_ = std::clamp(max_anisotropy, 1.0f, max);
  }

  PixelImage white{1, 1, {255, 255, 255, 255}};
  white_ = upload_texture(white, 1);

  // Magenta and dark grey squares: plainly "texture missing" on screen.
  PixelImage checker{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool odd = ((x / 8) + (y / 8)) % 2 != 0;
      uint8_t* p = checker.pixel(x, y);
      p[0] = odd ? 255 : 40;
      p[1] = odd ? 0 : 40;
      p[2] = odd ? 255 : 40;
      p[3] = 255;
    }
  checker_ = upload_texture(checker, anisotropy_);
}

void GlTextureCache::release() {
  for (auto& [name, id] : by_name_)
    if (id != checker_) glDeleteTextures(1, &id);
  by_name_.clear();
  if (white_) glDeleteTextures(1, &white_);
  if (checker_) glDeleteTextures(1, &checker_);
  white_ = checker_ = 0;
}

std::string GlTextureCache::path_of(const std::string& name) const {
  std::string dir = asset_dir_.empty() ? std::string("textures/") : asset_dir_ + "/textures/";
  size_t base = name.find_last_of('/');
  bool has_extension = name.find('.', base == std::string::npos ? 0 : base) != std::string::npos;
  return dir + name + (has_extension ? "" : ".png");
}

unsigned GlTextureCache::get(const std::string& name) {
  if (name.empty()) return white_;
  auto it = by_name_.find(name);
  if (it != by_name_.end()) return it->second;
  PixelImage img;
  std::string err;
  unsigned id;
  if (load_image(path_of(name), &img, &err)) {
    id = upload_texture(img, anisotropy_);
  } else {
    log_once(LogLevel::Warn, "texture:" + name, err + "; drawing a checker instead");
    id = checker_;
  }
  by_name_.emplace(name, id);
  return id;
}

}  // namespace engine
