// MeshRenderer and Material: what the renderer draws for an object.
//
// Meshes are built-in primitive shapes named by string ("cube", "cylinder",
// "sphere", "plane", "cone", "wedge"); each renderer owns its material, so a
// texture offset set on one object scrolls only that object.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Binding.h"

namespace engine {

struct Material {
  Color color{1, 1, 1, 1};
  std::string main_texture;     // asset name; empty: plain colour
  Vec3 main_texture_offset{};   // x, y used (the "_MainTex" offset)
  Vec3 main_texture_scale{1, 1, 0};
  bool unlit = false;           // markers and arrows glow
};

class MeshRenderer : public Component {
  SD_COMPONENT(MeshRenderer)
 public:
  std::string mesh = "cube";
  Vec3 size{1, 1, 1};  // mesh scale inside the object, on top of the transform
  Vec3 offset{};       // mesh centre in the object's space
  bool cast_shadows = true;

  Material& material() { return material_; }
  const Material& material() const { return material_; }
  // Named texture property access, as game code uses it ("_MainTex").
  void set_texture_offset(const std::string& property, Vec3 offset);
  Vec3 texture_offset(const std::string& property) const;

  static void describe(Binder<MeshRenderer>& b);

 private:
  Material material_;
};

}  // namespace engine
