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

// Desktop house ads: each interstitial request queues a full-screen ad that the
// windowed runtime draws while showing() is true. It can be closed once the
// count-down of real time (not game time, which may be paused) has run out.
// Banners are counted but not drawn.
class HouseAds final : public AdService {
 public:
  static constexpr double countdown_seconds = 3.0;

  bool present() const override { return true; }

  bool showing() const { return queued_ > 0; }
  int waiting() const { return queued_ > 0 ? queued_ - 1 : 0; }  // queued behind the one on screen
  double countdown_left() const { return showing() ? countdown_ : 0.0; }
  void tick(double real_seconds);
  bool can_close() const { return showing() && countdown_ <= 0.0; }
  // Closes the ad on screen once it can be closed (early clicks are ignored);
  // the next queued ad then starts its own count-down.
  void close();

 protected:
  void on_interstitial() override;

 private:
  int queued_ = 0;
  double countdown_ = 0.0;
};

}  // namespace platform
