// GpuPassTimer: how long the GPU (or the software rasteriser's threads) spent on
// each pass of a frame, from GL timer queries. Results are read a few frames
// late, and only once they are ready, so timing never makes the CPU wait for the
// GPU. Desktop GL only; where timer queries are missing every time reads 0.
//
//   timer.begin(GpuPass::Shadow); ...draw...; timer.end();
//   timer.end_frame();                 // once per presented frame
//   timer.ms(GpuPass::Shadow)          // smoothed over about half a second
#pragma once

namespace engine {

// Shadow map, world, the world's picture copied (and scaled) into the frame, UI,
// the frame copied to the window.
enum class GpuPass { Shadow, World, WorldCopy, Ui, ToWindow };
inline constexpr int kGpuPassCount = 5;
const char* gpu_pass_name(GpuPass p);

class GpuPassTimer {
 public:
  GpuPassTimer() = default;
  ~GpuPassTimer();
  GpuPassTimer(const GpuPassTimer&) = delete;
  GpuPassTimer& operator=(const GpuPassTimer&) = delete;

  // Needs a current context; false (and times of 0) without timer queries.
  bool init();
  void release();
  bool available() const { return ready_; }

  // Passes do not nest; a pass begun twice in one frame keeps its first time.
  void begin(GpuPass p);
  void end();
  void end_frame();
  double ms(GpuPass p) const { return ms_[static_cast<int>(p)]; }

 private:
  static constexpr int kFrames = 4;  // frames in flight before a result is read
  bool ready_ = false;
  unsigned queries_[kFrames][kGpuPassCount] = {};
  bool issued_[kFrames][kGpuPassCount] = {};
  double begun_s_[kFrames][kGpuPassCount] = {};  // wall clock at begin()
  int frame_ = 0;
  int open_ = -1;
  double ms_[kGpuPassCount] = {};
  bool read_[kGpuPassCount] = {};  // a pass's average has its first reading
};

}  // namespace engine
