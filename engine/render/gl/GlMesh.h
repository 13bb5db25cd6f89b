// GlMesh: one MeshData uploaded to the GPU (vertex array, vertex and index
// buffers), with its bounding sphere for culling. Move-only; the GL objects are
// deleted with it, so destroy it while its context is current.
#pragma once
#include "engine/core/Math.h"
#include "engine/render/gl/MeshPrimitives.h"

namespace engine {

class GlMesh {
 public:
  GlMesh() = default;
  explicit GlMesh(const MeshData& data);
  ~GlMesh() { release(); }
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;
  GlMesh(GlMesh&& o) noexcept { *this = std::move(o); }
  GlMesh& operator=(GlMesh&& o) noexcept;

  void release();
  // Binds the vertex array and issues the indexed draw.
  void draw() const;

  int triangle_count() const { return index_count_ / 3; }
  Vec3 bounds_centre() const { return bounds_centre_; }  // mesh space
  float bounds_radius() const { return bounds_radius_; }

 private:
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int index_count_ = 0;
  Vec3 bounds_centre_{};
  float bounds_radius_ = 0;
};

}  // namespace engine
