#include "engine/render/gl/GpuPassTimer.h"

#include "engine/render/gl/GlApi.h"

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
}

void GpuPassTimer::begin(GpuPass p) {
  int i = static_cast<int>(p);
  if (!ready_ || open_ >= 0 || issued_[frame_][i]) return;
  glBeginQuery(GL_TIME_ELAPSED, queries_[frame_][i]);
  issued_[frame_][i] = true;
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
      ms_[i] = ms_[i] * 0.95 + ns / 1e6 * 0.05;
    }
    issued_[frame_][i] = false;
  }
}
#endif

}  // namespace engine
