/*
 * Binds a mesh renderer's fields to their scene names and gives game code access to its texture
 * offset by property name.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::describe(Binder<MeshRenderer>& b) {
  b.field("mesh", &MeshRenderer::mesh)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .field("cast_shadows", &MeshRenderer::cast_shadows);
  // Material values live in the private material_, so they are bound through accessors that return
  // references into it.
  b.field_via<Color>("color", [](MeshRenderer& m) -> Color& { return m.material_.color; });
  b.field_via<std::string>("texture", [](MeshRenderer& m) -> std::string& { return m.material_.main_texture; });
  b.field_via<Vec3>("texture_offset", [](MeshRenderer& m) -> Vec3& { return m.material_.main_texture_offset; });
  b.field_via<Vec3>("texture_scale", [](MeshRenderer& m) -> Vec3& { return m.material_.main_texture_scale; });
  b.field_via<bool>("unlit", [](MeshRenderer& m) -> bool& { return m.material_.unlit; });
}

void MeshRenderer::set_texture_offset(const std::string& property, Vec3 offset) {
  // Other property names are ignored here, and texture_offset() answers zero for them.
  if (property == "_MainTex") material_.main_texture_offset = offset;
}

Vec3 MeshRenderer::texture_offset(const std::string& property) const {
  return property == "_MainTex" ? material_.main_texture_offset : Vec3{};
}

}  // namespace engine
