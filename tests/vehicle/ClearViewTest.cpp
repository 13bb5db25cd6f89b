// A guide never blocks the view of the driven vehicle: it is not drawn while on
// the line from the camera to the vehicle, around the camera or on the vehicle,
// and is drawn again once the view is clear.
#include <gtest/gtest.h>

#include "EngineYard.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/ClearView.h"

namespace platform::vehicle::testing {
namespace {

TEST(ClearView, AGuideBetweenTheCameraAndTheVehicleIsNotDrawnUntilTheViewIsClear) {
  EngineYard y;
  y.add_truck({0, 0, 0});
  engine::ObjectRef cam = y.e.world().create("Camera");
  cam.get()->transform().set_local_position({0, 5, -14});
  cam.get()->add_component<engine::Camera>();
  y.pending.push_back(cam);
  engine::ObjectRef guide = y.e.world().create("Arrow");
  auto* cone = guide.get()->add_component<engine::MeshRenderer>();
  auto* view = guide.get()->add_component<ClearView>();
  engine::ObjectRef piece = y.e.world().create("Piece", guide);
  auto* piece_mesh = piece.get()->add_component<engine::MeshRenderer>();
  engine::ObjectRef spare = y.e.world().create("Spare", guide);
  auto* switched_off_by_game = spare.get()->add_component<engine::MeshRenderer>();
  switched_off_by_game->set_enabled(false);
  y.pending.insert(y.pending.end(), {guide, piece, spare});
  y.live();

  struct Case {
    const char* where;
    engine::Vec3 at;
    bool drawn;
  } cases[] = {
      {"ahead of the vehicle", {0, 3, 30}, true},
      {"between camera and vehicle", {0, 4, -7}, false},
      {"beside the line", {12, 3, -7}, true},
      {"around the camera", {0.5f, 5, -15}, false},
      {"on the vehicle", {0, 1, 0.5f}, false},
      {"far to the side again", {-25, 3, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    guide.get()->transform().set_position(c.at);
    y.frames(1);
    EXPECT_EQ(cone->enabled(), c.drawn);
    EXPECT_EQ(piece_mesh->enabled(), c.drawn);
    EXPECT_EQ(view->hiding(), !c.drawn);
    EXPECT_FALSE(switched_off_by_game->enabled()) << "a renderer the game switched off stays off";
  }
}

}  // namespace
}  // namespace platform::vehicle::testing
