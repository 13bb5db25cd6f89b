// Timed sequences: C++20 coroutines resumed by the engine's Scheduler.
//
//   Sequence Delay() { co_await seconds(3); panel.set_active(true); }
//   start_sequence(Delay());          // from a component
//
// Waits count scaled game time (they stand still while the time scale is 0) and
// end on the first frame at or after their time. `seconds(0)` and `next_frame()`
// resume on the next frame. A started sequence runs at once up to its first wait.
// Sequences belong to the component that started them and end when its object is
// deactivated or destroyed, or the scene is left.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's libc++ still keeps coroutines under experimental/.
#include <experimental/coroutine>
#endif
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

class Scheduler;
class Component;
struct Time;

class Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint64_t id = 0;
    Sequence get_return_object() { return Sequence{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds seconds(double s) { return WaitSeconds{s}; }
inline WaitSeconds next_frame() { return WaitSeconds{0}; }

// Pending waits live in two queues: a small "near" heap of waits due within the
// next couple of seconds, and a "far" heap that a frame only peeks at; a far wait
// moves to the near heap once, when its time comes close. Tasks sit in a slot table
// (index + generation), so a frame costs in proportion to the waits that fall due,
// not to all that are pending.
class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  uint64_t start(Sequence sequence, const Component* owner);
  uint64_t call_later(double delay_seconds, std::function<void()> fn, const Component* owner);
  void cancel_owner(const Component* owner);
  void cancel_all();
  // Resumes, in the order they were started, every wait due at the current time.
  void resume_due();

  size_t pending() const { return live_; }
  bool running(uint64_t id) const { return find(id) != kNoSlot; }

  // Called by WaitSeconds.
  void wait(uint64_t id, double seconds);

 private:
  static constexpr uint32_t kNoSlot = ~0u;
  struct Task {
    Sequence::Handle handle{};
    std::function<void()> fn;
    const Component* owner = nullptr;
    uint64_t order = 0;             // start order: due tasks resume by it
    uint64_t ticket = 0;            // of its queued wait; 0 when none is queued
    double wake = 0;
    uint64_t registered_frame = 0;
    uint32_t generation = 1;
    uint32_t owner_prev = kNoSlot;  // the owner's tasks, in start order
    uint32_t owner_next = kNoSlot;
    uint32_t next_free = kNoSlot;
    bool live = false;
    bool queued = false;            // a wait of it is in fresh_, near_ or far_
    bool running = false;
    bool cancelled = false;
  };
  struct Entry {
    double wake;
    uint64_t order;
    uint64_t ticket;
    uint32_t slot;
  };
  struct OwnerList {
    uint32_t first = kNoSlot;
    uint32_t last = kNoSlot;
  };

  uint32_t find(uint64_t id) const;
  uint32_t allocate(const Component* owner);
  void release(uint32_t slot);
  void run(uint32_t slot);
  void drop(uint32_t slot);
  bool current(const Entry& e) const { return tasks_[e.slot].live && tasks_[e.slot].ticket == e.ticket; }
  void enqueue(const Entry& e);
  void admit(uint64_t frame);
  void compact();

  const Time& time_;
  uint64_t next_order_ = 1;
  uint64_t next_ticket_ = 1;
  size_t live_ = 0;
  std::vector<Task> tasks_;
  uint32_t free_ = kNoSlot;
  std::unordered_map<const Component*, OwnerList> owners_;
  std::vector<Entry> fresh_;  // registered in the current frame: not due before the next
  std::vector<Entry> near_;   // min-heap on (wake, order), wake <= horizon_
  std::vector<Entry> far_;    // min-heap on wake, wake > horizon_
  double horizon_ = 0;
  size_t stale_ = 0;          // queued entries whose task ended or waits anew
  std::vector<Entry> due_;    // reused between frames
};

}  // namespace engine
