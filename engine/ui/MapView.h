// MapView and MapMarker: a top-down map of the scene drawn in the UI.
//
// A MapView is an Image whose picture is the ground plan of everything under
// `root`: each enabled MeshRenderer of an active object is drawn where it lies,
// seen from straight above, in its own texture and colour, lower things first.
// The map shows `size` metres across its width around the world point `center`
// and is oriented as the driving view sees the world when it looks along +Z
// (so +Z is up on the map and +X to the left). Over the picture it draws every
// active MapMarker of the scene: a dot, a ring, or an arrow turned with its
// object's heading (a vehicle). Nothing is cached: a prop or marker that is
// shown or hidden appears or vanishes on the map in the same frame.
//
//   {"type": "MapView", "rect": [10, 10, 200, 200], "root": "/Site", "center": [0, 0, 0], "size": 400}
//   {"type": "MapMarker", "color": [1, 0.2, 0.2], "shape": "ring"}
#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

namespace engine {

class MapView : public Image {
  SD_COMPONENT(MapView)
 public:
  ObjectRef root;      // the ground plan: MeshRenderers under this object
  Vec3 center{};       // world point at the map's centre (x and z are used)
  float size = 400;    // metres across the map's width

  static void describe(Binder<MapView>& b);
};

class MapMarker : public Component {
  SD_COMPONENT(MapMarker)
 public:
  Color color{1, 0.25f, 0.2f, 1};
  std::string shape = "dot";  // dot | ring | arrow
  float size = 16;            // canvas units across

  static void describe(Binder<MapMarker>& b);
};

}  // namespace engine
