/*
 * Maps image names to GL texture ids through a cache. get() answers from by_name_ when it can;
 * otherwise it reads the file, uploads it and files the id under the name it was asked for. A
 * failure is filed too, as 0, so the disk is tried once per name until release() empties the map.
 */
#include "engine/ui/imgui/UiTextures.h"

#include <SDL.h>
#include "engine/render/gl/GlApi.h"
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

unsigned UiTextures::get(const std::string& name) {
  if (name.empty()) return 0;
  auto it = by_name_.find(name);
  if (it != by_name_.end()) return it->second;

  std::filesystem::path path = std::filesystem::path(asset_dir_) / "ui" / name;
  // A name that brings its own extension is used as it stands, so "logo.jpg" is not turned into a
  // .png path.
  if (!path.has_extension()) path += ".png";
  unsigned id = 0;
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as "no file" instead of
  // throwing out of a frame.
  if (std::filesystem::is_regular_file(path, ec)) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
    // The w * h * 4 buffer and the GL_RGBA upload rely on it.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!pixels) {
      log_once(LogLevel::Warn, "ui-texture:" + name,
               "cannot read UI image " + path.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    } else {
      // Bottom row first, as the renderer's textures.
      std::vector<unsigned char> flipped(static_cast<size_t>(w) * h * 4);
      // With h = 3, source row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
      for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * w * 4], pixels + static_cast<size_t>(y) * w * 4,
                    static_cast<size_t>(w) * 4);
      stbi_image_free(pixels);
      GLuint tex = 0;
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      // The minifying filter below samples mipmaps; without them the texture would be incomplete
      // and would not sample its image.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      id = tex;
    }
  }
  by_name_.emplace(name, id);
  return id;
}

void UiTextures::release() {
  // Without a context the textures went with it; GL calls now would fault.
  bool context = SDL_GL_GetCurrentContext() != nullptr;
  for (auto& [name, id] : by_name_) {
    // An id of 0 marks a remembered miss and owns no GL object.
    if (!id || !context) continue;
    GLuint t = id;
    glDeleteTextures(1, &t);
  }
  // Emptying the map makes a second call harmless, such as the destructor's after an explicit
  // release(), and lets a later get() load afresh.
  by_name_.clear();
}

}  // namespace engine
