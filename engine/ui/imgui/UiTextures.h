// UiTextures: the UI's own images, `<asset_dir>/ui/<name>.png` (control images,
// buttons), as GL textures loaded on first use. Names the folder does not hold
// give 0, so the caller can ask the renderer's texture cache next and, failing
// that, draw a shape. Rows are uploaded bottom row first like the renderer's
// textures, so every UI texture is drawn with uv (0,1)-(1,0).
//
// Needs the GL context current from the first get() to release().
#pragma once
#include <string>
#include <unordered_map>

namespace engine {

class UiTextures {
 public:
  UiTextures() = default;
  ~UiTextures() { release(); }
  UiTextures(const UiTextures&) = delete;
  UiTextures& operator=(const UiTextures&) = delete;

  void set_asset_dir(std::string dir) { asset_dir_ = std::move(dir); }
  // The texture for `name` ("arrow_left" or "arrow_left.png"); 0 when there is no such file
  // or it does not decode (said once).
  unsigned get(const std::string& name);
  void release();

 private:
  std::string asset_dir_;
  std::unordered_map<std::string, unsigned> by_name_;
};

}  // namespace engine
