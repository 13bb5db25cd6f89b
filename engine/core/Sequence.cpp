#include "engine/core/Sequence.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Float sums of frame times drift by a few ulps; a wait of 3 s at 60 fps must end
// on frame 180, not 181.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log_error(std::string("a timed sequence ended with an exception: ") + e.what());
  } catch (...) {
    log_error("a timed sequence ended with an unknown exception");
  }
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  auto& p = h.promise();
  p.scheduler->wait(p.id, seconds);
}

Scheduler::~Scheduler() { cancel_all(); }

uint64_t Scheduler::start(Sequence sequence, const Component* owner) {
  Sequence::Handle h = sequence.release();
  if (!h) return 0;
  uint64_t id = next_id_++;
  h.promise().scheduler = this;
  h.promise().id = id;
  Task t;
  t.handle = h;
  t.owner = owner;
  tasks_.emplace(id, std::move(t));
  if (owner) by_owner_[owner].push_back(id);
  run(id);
  return id;
}

uint64_t Scheduler::call_later(double delay, std::function<void()> fn, const Component* owner) {
  uint64_t id = next_id_++;
  Task t;
  t.fn = std::move(fn);
  t.owner = owner;
  tasks_.emplace(id, std::move(t));
  if (owner) by_owner_[owner].push_back(id);
  wait(id, delay);
  return id;
}

void Scheduler::wait(uint64_t id, double secs) {
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  it->second.wake = time_.time + std::max(0.0, secs);
  it->second.registered_frame = time_.frame_count;
  heap_.push({it->second.wake, id});
}

void Scheduler::run(uint64_t id) {
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  Task& t = it->second;
  t.running = true;
  if (t.handle) {
    Sequence::Handle h = t.handle;
    h.resume();
    // `t` may be gone: resuming can start other tasks (rehash) or cancel this one.
    auto again = tasks_.find(id);
    if (again == tasks_.end()) return;
    again->second.running = false;
    if (again->second.cancelled || h.done()) finish(id);
  } else {
    auto fn = std::move(t.fn);
    fn();
    finish(id);
  }
}

void Scheduler::finish(uint64_t id) {
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  if (it->second.handle) it->second.handle.destroy();
  const Component* owner = it->second.owner;
  tasks_.erase(it);
  if (owner) {
    auto o = by_owner_.find(owner);
    if (o != by_owner_.end()) {
      auto& v = o->second;
      v.erase(std::remove(v.begin(), v.end(), id), v.end());
      if (v.empty()) by_owner_.erase(o);
    }
  }
}

void Scheduler::drop(uint64_t id) {
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  if (it->second.running) {
    it->second.cancelled = true;  // finished when it next suspends
    return;
  }
  if (it->second.handle) it->second.handle.destroy();
  tasks_.erase(it);
}

void Scheduler::cancel_owner(const Component* owner) {
  auto o = by_owner_.find(owner);
  if (o == by_owner_.end()) return;
  std::vector<uint64_t> ids = std::move(o->second);
  by_owner_.erase(o);
  for (uint64_t id : ids) {
    auto it = tasks_.find(id);
    if (it != tasks_.end() && it->second.running) {
      it->second.cancelled = true;
      by_owner_[owner].push_back(id);  // keep the index right until it finishes
    } else {
      drop(id);
    }
  }
}

void Scheduler::cancel_all() {
  std::vector<uint64_t> ids;
  ids.reserve(tasks_.size());
  for (auto& [id, t] : tasks_) ids.push_back(id);
  for (uint64_t id : ids) drop(id);
  for (auto it = by_owner_.begin(); it != by_owner_.end();) {
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [&](uint64_t id) { return !tasks_.count(id); }), v.end());
    it = v.empty() ? by_owner_.erase(it) : std::next(it);
  }
  if (tasks_.empty()) heap_ = {};
}

void Scheduler::resume_due() {
  const double now = time_.time + kDueEpsilon;
  const uint64_t frame = time_.frame_count;
  std::vector<uint64_t> due;
  std::vector<HeapEntry> not_yet;  // due by time but registered this very frame
  while (!heap_.empty() && heap_.top().wake <= now) {
    HeapEntry e = heap_.top();
    heap_.pop();
    auto it = tasks_.find(e.id);
    // Skip stale entries: the task ended, or it re-registered with another time.
    if (it == tasks_.end() || it->second.wake != e.wake || it->second.running) continue;
    if (it->second.registered_frame >= frame) {
      not_yet.push_back(e);
      continue;
    }
    due.push_back(e.id);
  }
  for (auto& e : not_yet) heap_.push(e);
  std::sort(due.begin(), due.end());
  due.erase(std::unique(due.begin(), due.end()), due.end());
  for (uint64_t id : due) {
    auto it = tasks_.find(id);
    if (it == tasks_.end() || it->second.cancelled) continue;
    run(id);
  }
}

}  // namespace engine
