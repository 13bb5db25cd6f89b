// HouseAdOverlay: the house advertisement for our other construction games,
// drawn full-screen over everything while the desktop's HouseAds service shows
// one. While it shows it takes every press (the scene UI and the driving controls
// below get none); a count-down of real time runs first, then a close button
// appears (Escape or Enter close it too).
//
//   platform::HouseAdOverlay ad(house_ads);
//   ui.add_overlay(&ad);   // last, so it lies over every other overlay
#pragma once
#include "engine/ui/imgui/UiLayout.h"
#include "engine/ui/imgui/UiOverlay.h"
#include "platform/Ads.h"

namespace platform {

class HouseAdOverlay final : public engine::UiOverlay {
 public:
  explicit HouseAdOverlay(HouseAds& ads) : ads_(ads) {}

  // The count-down follows real time, not game time (which may be paused).
  void tick(double unscaled_dt) override { ads_.tick(unscaled_dt); }
  void draw(engine::UiRenderer& ui, int window_w, int window_h) override;
  // Modal from the frame after it first showed until the frame after it closed.
  bool modal() const override { return shown_last_frame_; }

  // Where the close button sits in a window of that size (tests click it).
  static engine::ScreenRect close_button_rect(float w, float h);

 private:
  HouseAds& ads_;
  bool shown_last_frame_ = false;
};

}  // namespace platform
