// MeshPrimitives: the built-in shapes that MeshRenderer::mesh names, as plain
// vertex data (no GL here, so the shapes can be checked without a context).
//
// Every shape fits the unit box centred on the origin (MeshRenderer::size scales
// it), has outward normals, counter-clockwise front faces and UVs:
//   cube        unit cube, each face UV-mapped 0..1
//   plane       unit quad in XZ facing +Y (u runs along -X, v along +Z)
//   cylinder    axis along X (a wheel), 24 segments, unit diameter and length
//   cylinder_y  the same with its axis along Y (posts, barrels)
//   sphere      diameter 1
//   cone        base at z = -0.5, tip at z = +0.5 (arrow heads)
//   wedge       a ramp: rising from the -Z edge of the floor to the top at +Z
//   arrow       flat (0.1 thick) arrow lying in XZ, pointing +Z (guide arrows)
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// The names build_primitive knows.
const std::vector<std::string>& primitive_names();
// The named shape; an unknown name gives the cube with `*known` false.
MeshData build_primitive(std::string_view name, bool* known = nullptr);

}  // namespace engine
