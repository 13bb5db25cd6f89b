// MapDrawing: paints a MapView (engine/ui/MapView.h) into an ImGui draw list.
//
// Footprints: a box, plane or wedge is the quad of its four upright edges seen
// from above; a cylinder, sphere or cone is the ellipse round its footprint.
// Each is filled with its texture, tiled as the 3D view tiles it, and tinted
// with its material colour. `texture` gives the GL texture of an asset name
// (0: a plain fill).
#pragma once
#include <functional>
#include <string>

#include "engine/ui/imgui/UiLayout.h"

struct ImDrawList;

namespace engine {

class MapView;
class World;

void draw_map(ImDrawList* dl, World& world, const MapView& map, const ScreenRect& rect,
              const std::function<unsigned(const std::string&)>& texture);

}  // namespace engine
