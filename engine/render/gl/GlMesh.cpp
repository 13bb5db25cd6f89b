/*
 * Uploads a mesh's vertices and indices into GL buffers, works out a bounding sphere for culling,
 * and draws the result. The constructor records buffers and attribute layout in one vertex array,
 * so draw() need bind nothing else. Each set of GL names has one owner: moving hands it over,
 * release() deletes it.
 */
#include "engine/render/gl/GlMesh.h"

#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <cstddef>

namespace engine {

GlMesh::GlMesh(const MeshData& data) {
  index_count_ = static_cast<int>(data.indices.size());
  if (!data.vertices.empty()) {
    Vec3 lo = data.vertices[0].position, hi = lo;
    for (const auto& v : data.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    bounds_centre_ = (lo + hi) * 0.5f;
    // The sphere is centred on the box, with the farthest vertex as radius: corners at ±0.5 give
    // centre 0 and radius 0.866. An empty mesh keeps zero bounds.
    for (const auto& v : data.vertices) bounds_radius_ = std::max(bounds_radius_, distance(v.position, bounds_centre_));
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // This binding is stored in the vertex array, so it must be made while vao_ is bound and not be
  // undone before vao_ is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Attribute locations match the layout(location = n) of the shaders.
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GlMesh& GlMesh::operator=(GlMesh&& o) noexcept {
  if (this != &o) {
    release();
    vao_ = o.vao_;
    vbo_ = o.vbo_;
    ibo_ = o.ibo_;
    index_count_ = o.index_count_;
    bounds_centre_ = o.bounds_centre_;
    bounds_radius_ = o.bounds_radius_;
    // With its names zeroed, the source's destructor deletes nothing that now belongs here.
    o.vao_ = o.vbo_ = o.ibo_ = 0;
    o.index_count_ = 0;
  }
  return *this;
}

void GlMesh::release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  vao_ = vbo_ = ibo_ = 0;
  index_count_ = 0;
}

void GlMesh::draw() const {
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, index_count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
