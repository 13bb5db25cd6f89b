#include "engine/render/gl/GpuPassTimer.h"

#include "engine/render/gl/GlApi.h"

#include <chrono>

namespace engine {

const char* gpu_pass_name(GpuPass p) {
  switch (p) {
    case GpuPass::Shadow: return "shadow";
    case GpuPass::World: return "world";
    case GpuPass::WorldCopy: return "world copy";
    case GpuPass::Ui: return "ui";
    case GpuPass::ToWindow: return "to window";
  }
  return "?";
}

GpuPassTimer::~GpuPassTimer() { release(); }

#if defined(__EMSCRIPTEN__)
bool GpuPassTimer::init() { return false; }
void GpuPassTimer::release() {}
void GpuPassTimer::begin(GpuPass) {}
void GpuPassTimer::end() {}
void GpuPassTimer::end_frame() {}
#else
namespace {
double wall_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

bool GpuPassTimer::init() {
  release();
  if (!gl::is_desktop_gl() || gl::gl_version() < 33) return false;
  glGenQueries(kFrames * kGpuPassCount, &queries_[0][0]);
  ready_ = glGetError() == GL_NO_ERROR;
  return ready_;
}

void GpuPassTimer::release() {
  if (ready_) glDeleteQueries(kFrames * kGpuPassCount, &queries_[0][0]);
  ready_ = false;
  open_ = -1;
  for (auto& row : issued_)
    for (bool& b : row) b = false;
  for (double& m : ms_) m = 0;
  for (bool& r : read_) r = false;
}

void GpuPassTimer::begin(GpuPass p) {
  int i = static_cast<int>(p);
  if (!ready_ || open_ >= 0 || issued_[frame_][i]) return;
  glBeginQuery(GL_TIME_ELAPSED, queries_[frame_][i]);
  issued_[frame_][i] = true;
  begun_s_[frame_][i] = wall_s();
  open_ = i;
}

void GpuPassTimer::end() {
  if (!ready_ || open_ < 0) return;
  glEndQuery(GL_TIME_ELAPSED);
  open_ = -1;
}

void GpuPassTimer::end_frame() {
  if (!ready_) return;
  end();
  frame_ = (frame_ + 1) % kFrames;
  // The slot about to be reused holds the oldest frame: read what is ready.
  for (int i = 0; i < kGpuPassCount; ++i) {
    if (!issued_[frame_][i]) {
      ms_[i] *= 0.95;  // a pass that stopped running fades out
      continue;
    }
    GLuint done = 0;
    glGetQueryObjectuiv(queries_[frame_][i], GL_QUERY_RESULT_AVAILABLE, &done);
    if (done) {
      GLuint64 ns = 0;
      glGetQueryObjectui64v(queries_[frame_][i], GL_QUERY_RESULT, &ns);
      // A pass cannot have taken longer than the wall time since it began. llvmpipe
      // loses the start of a query begun before the first frame's framebuffer is
      // set up and answers with its clock's whole reading (hours): skip such a reading.
      double ms = ns / 1e6;
      if (ms <= (wall_s() - begun_s_[frame_][i]) * 1000.0) {
        // The first reading starts the average, so that a short run shows real times.
        ms_[i] = read_[i] ? ms_[i] * 0.95 + ms * 0.05 : ms;
        read_[i] = true;
      }
    }
    issued_[frame_][i] = false;
  }
}
#endif

}  // namespace engine
