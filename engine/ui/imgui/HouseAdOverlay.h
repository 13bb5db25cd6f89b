// HouseAdOverlay: the desktop's full-screen house advertisement for our other
// construction games. While it shows it takes every press (the scene UI and the
// driving controls below get none); a count-down runs first, then a close button
// appears (Escape or Enter close it too).
//
// It takes the ad's state as plain values so that the engine needs nothing from
// the platform's ad service:
//   if (draw_house_ad(ads.showing(), ads.countdown_left(), ads.can_close(), w, h)) ads.close();
#pragma once
#include <cstdint>

#include "engine/ui/imgui/UiLayout.h"

namespace engine {

class UiInput;
struct UiDrawKit;

class HouseAdOverlay {
 public:
  HouseAdOverlay(UiInput& input, const UiDrawKit& kit) : input_(input), kit_(kit) {}

  // Draws the ad when `showing`; true when the player pressed close and it can close.
  bool draw_house_ad(bool showing, double countdown_left, bool can_close, int w, int h);
  // Whether it was on screen in the frame before `frame` (the UI then stays modal).
  bool showed_before(uint64_t frame) const { return shown_frame_ != 0 && shown_frame_ + 1 >= frame; }
  // Where the close button sits in a window of that size (tests click it).
  static ScreenRect close_button_rect(float w, float h);

 private:
  UiInput& input_;
  const UiDrawKit& kit_;
  uint64_t shown_frame_ = 0;
};

// With the UiRenderer whose frame is open; false outside a frame.
bool draw_house_ad(bool showing, double countdown_left, bool can_close, int w, int h);

}  // namespace engine
