// Ads: the advertising service the game asks for interstitials (between runs)
// and banners. Which service runs depends on the build: none at all, a
// recorder for headless runs and tests, or the desktop's own house ads that
// promote our other games full-screen with a short count-down before they can
// be closed. Requests made while no service is present are skipped.
#pragma once
#include <functional>

namespace platform {

class AdService {
 public:
  // kind is "interstitial" or "banner".
  using Listener = std::function<void(const char* kind)>;

  virtual ~AdService() = default;
  virtual bool present() const = 0;

  void request_interstitial();
  void request_banner();

  // Requests that were not skipped.
  int interstitials() const { return interstitials_; }
  int banners() const { return banners_; }

  // Called on every request that is not skipped.
  void set_listener(Listener listener) { listener_ = std::move(listener); }

 protected:
  virtual void on_interstitial() {}
  virtual void on_banner() {}

 private:
  int interstitials_ = 0;
  int banners_ = 0;
  Listener listener_;
};

// No advertising in this build: every request is skipped.
class NoAds final : public AdService {
 public:
  bool present() const override { return false; }
};

// Counts requests and shows nothing (headless runs, tests).
class RecordingAds final : public AdService {
 public:
  bool present() const override { return true; }
};

// Desktop house ads: an interstitial request shows a full-screen ad that the
// windowed runtime draws while showing() is true. It can be closed once the
// count-down of real time (not game time, which may be paused) has run out.
// Like real advertising services it caps how often one shows: none in the first
// minute of play and at most one per three minutes; a request while one shows,
// or inside the cap, shows nothing. Every request is still counted (and heard by
// the listener). Banners are counted but not drawn.
class HouseAds final : public AdService {
 public:
  static constexpr double countdown_seconds = 3.0;
  static constexpr double first_ad_after_seconds = 60.0;
  static constexpr double seconds_between_ads = 180.0;

  bool present() const override { return true; }

  bool showing() const { return showing_; }
  double countdown_left() const { return showing() ? countdown_ : 0.0; }
  // Real time passes: the play clock of the cap, and the count-down of an ad on screen.
  void tick(double real_seconds);
  bool can_close() const { return showing() && countdown_ <= 0.0; }
  // Closes the ad on screen once it can be closed (early clicks are ignored).
  void close();
  // Ads shown so far (requests() counts every request).
  int shown() const { return shown_; }

 protected:
  void on_interstitial() override;

 private:
  bool showing_ = false;
  double countdown_ = 0.0;
  double played_ = 0.0;            // real seconds ticked since the start
  double last_shown_at_ = -1.0;    // play time of the last ad shown; < 0: none yet
  int shown_ = 0;
};

}  // namespace platform
