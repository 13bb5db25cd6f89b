/*
 * Binds the map's and markers' fields to scene files; those inherited from UiElement and Image go
 * through accessor lambdas, because a pointer to an inherited member has the base class's type,
 * not MapView's.
 */
#include "engine/ui/MapView.h"

namespace engine {

void MapView::describe(Binder<MapView>& b) {
  b.field_via<UiRect>("rect", [](MapView& m) -> UiRect& { return m.rect; });
  b.field_via<std::string>("anchor", [](MapView& m) -> std::string& { return m.anchor; });
  b.field_via<int>("layer", [](MapView& m) -> int& { return m.layer; });
  b.field_via<Color>("color", [](MapView& m) -> Color& { return m.color; });
  b.field("root", &MapView::root).field("center", &MapView::center).field("size", &MapView::size);
}

void MapMarker::describe(Binder<MapMarker>& b) {
  b.field("color", &MapMarker::color).field("shape", &MapMarker::shape).field("size", &MapMarker::size);
}

}  // namespace engine
