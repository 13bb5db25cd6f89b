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

namespace {
// How far ahead of the current time a wait counts as near.
constexpr double kNearWindow = 2.0;

// Min-heap order for std::push_heap / std::pop_heap: earliest wake first, then start order.
struct Later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    return a.wake != b.wake ? a.wake > b.wake : a.order > b.order;
  }
};

uint64_t make_id(uint32_t slot, uint32_t generation) { return (uint64_t{generation} << 32) | slot; }
}  // namespace

uint32_t Scheduler::find(uint64_t id) const {
  const auto slot = static_cast<uint32_t>(id);
  const auto generation = static_cast<uint32_t>(id >> 32);
  if (slot >= tasks_.size()) return kNoSlot;
  const Task& t = tasks_[slot];
  return t.live && t.generation == generation ? slot : kNoSlot;
}

uint32_t Scheduler::allocate(const Component* owner) {
  uint32_t slot;
  if (free_ != kNoSlot) {
    slot = free_;
    free_ = tasks_[slot].next_free;
  } else {
    slot = static_cast<uint32_t>(tasks_.size());
    tasks_.emplace_back();
  }
  Task& t = tasks_[slot];
  t.live = true;
  t.order = next_order_++;
  t.owner = owner;
  ++live_;
  if (owner) {
    OwnerList& list = owners_[owner];
    t.owner_prev = list.last;
    t.owner_next = kNoSlot;
    if (list.last != kNoSlot)
      tasks_[list.last].owner_next = slot;
    else
      list.first = slot;
    list.last = slot;
  }
  return slot;
}

void Scheduler::release(uint32_t slot) {
  Task& t = tasks_[slot];
  if (t.queued) ++stale_;
  if (t.owner) {
    auto it = owners_.find(t.owner);
    if (it != owners_.end()) {
      OwnerList& list = it->second;
      if (t.owner_prev != kNoSlot) tasks_[t.owner_prev].owner_next = t.owner_next; else list.first = t.owner_next;
      if (t.owner_next != kNoSlot) tasks_[t.owner_next].owner_prev = t.owner_prev; else list.last = t.owner_prev;
      if (list.first == kNoSlot) owners_.erase(it);
    }
  }
  Sequence::Handle handle = t.handle;
  std::function<void()> fn = std::move(t.fn);
  uint32_t generation = t.generation + 1;
  t = Task{};
  t.generation = generation == 0 ? 1 : generation;
  t.next_free = free_;
  free_ = slot;
  --live_;
  // Last, with the table consistent: the frame's locals may start or cancel tasks as they go.
  if (handle) handle.destroy();
}

uint64_t Scheduler::start(Sequence sequence, const Component* owner) {
  Sequence::Handle h = sequence.release();
  if (!h) return 0;
  uint32_t slot = allocate(owner);
  uint64_t id = make_id(slot, tasks_[slot].generation);
  tasks_[slot].handle = h;
  h.promise().scheduler = this;
  h.promise().id = id;
  run(slot);
  return id;
}

uint64_t Scheduler::call_later(double delay, std::function<void()> fn, const Component* owner) {
  uint32_t slot = allocate(owner);
  uint64_t id = make_id(slot, tasks_[slot].generation);
  tasks_[slot].fn = std::move(fn);
  wait(id, delay);
  return id;
}

void Scheduler::wait(uint64_t id, double secs) {
  uint32_t slot = find(id);
  if (slot == kNoSlot) return;
  Task& t = tasks_[slot];
  if (t.queued) ++stale_;  // its earlier entry no longer counts
  t.wake = time_.time + std::max(0.0, secs);
  t.registered_frame = time_.frame_count;
  t.ticket = next_ticket_++;
  t.queued = true;
  fresh_.push_back({t.wake, t.order, t.ticket, slot});
}

void Scheduler::run(uint32_t slot) {
  tasks_[slot].running = true;
  if (Sequence::Handle h = tasks_[slot].handle) {
    h.resume();
    // Resuming can start tasks (the table grows) or cancel this one: look it up again.
    Task& t = tasks_[slot];
    t.running = false;
    if (t.cancelled || h.done()) release(slot);
  } else {
    auto fn = std::move(tasks_[slot].fn);
    fn();
    tasks_[slot].running = false;
    release(slot);
  }
}

void Scheduler::drop(uint32_t slot) {
  Task& t = tasks_[slot];
  if (t.running) {
    t.cancelled = true;  // released when it next suspends
    return;
  }
  release(slot);
}

void Scheduler::cancel_owner(const Component* owner) {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return;
  // Dropping destroys coroutine frames, which may change the table: take a list first.
  std::vector<uint64_t> ids;
  for (uint32_t s = it->second.first; s != kNoSlot; s = tasks_[s].owner_next)
    ids.push_back(make_id(s, tasks_[s].generation));
  for (uint64_t id : ids)
    if (uint32_t s = find(id); s != kNoSlot) drop(s);
}

void Scheduler::cancel_all() {
  for (uint32_t s = 0; s < tasks_.size(); ++s)
    if (tasks_[s].live) drop(s);
  if (live_ == 0) {
    fresh_.clear();
    near_.clear();
    far_.clear();
    stale_ = 0;
  }
}

void Scheduler::enqueue(const Entry& e) {
  auto& heap = e.wake <= horizon_ ? near_ : far_;
  heap.push_back(e);
  std::push_heap(heap.begin(), heap.end(), Later{});
}

// Waits registered before `frame` join the queues; this frame's own wait for the next.
void Scheduler::admit(uint64_t frame) {
  size_t keep = 0;
  for (size_t i = 0; i < fresh_.size(); ++i) {
    const Entry e = fresh_[i];
    if (!current(e)) {
      --stale_;
    } else if (tasks_[e.slot].registered_frame < frame) {
      enqueue(e);
    } else {
      fresh_[keep++] = e;
    }
  }
  fresh_.resize(keep);
}

// Drops entries of ended or re-registered waits once they are the majority.
void Scheduler::compact() {
  auto sweep = [&](std::vector<Entry>& v, bool heap) {
    std::erase_if(v, [&](const Entry& e) { return !current(e); });
    if (heap) std::make_heap(v.begin(), v.end(), Later{});
  };
  sweep(fresh_, false);
  sweep(near_, true);
  sweep(far_, true);
  stale_ = 0;
}

void Scheduler::resume_due() {
  const double now = time_.time + kDueEpsilon;
  admit(time_.frame_count);
  if (now + kNearWindow > horizon_) {
    horizon_ = now + kNearWindow;
    while (!far_.empty() && far_.front().wake <= horizon_) {
      std::pop_heap(far_.begin(), far_.end(), Later{});
      Entry e = far_.back();
      far_.pop_back();
      if (current(e)) {
        near_.push_back(e);
        std::push_heap(near_.begin(), near_.end(), Later{});
      } else {
        --stale_;
      }
    }
  }

  std::vector<Entry> due = std::move(due_);
  due.clear();
  while (!near_.empty() && near_.front().wake <= now) {
    std::pop_heap(near_.begin(), near_.end(), Later{});
    Entry e = near_.back();
    near_.pop_back();
    if (!current(e)) {
      --stale_;
      continue;
    }
    tasks_[e.slot].queued = false;
    due.push_back(e);
  }
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (const Entry& e : due) {
    // An earlier task of this pass may have cancelled it.
    if (!current(e) || tasks_[e.slot].cancelled) continue;
    run(e.slot);
  }
  due_ = std::move(due);

  if (stale_ > 64 && stale_ * 2 > fresh_.size() + near_.size() + far_.size()) compact();
}

}  // namespace engine
