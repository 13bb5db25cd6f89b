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
#include <coroutine>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler;
class Component;
struct Time;

class Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint64_t id = 0;
    Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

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

// Keeps pending waits in a min-heap on their due time, so a frame costs in
// proportion to the waits that fall due, not to all that are pending.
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

  size_t pending() const { return tasks_.size(); }
  bool running(uint64_t id) const { return tasks_.count(id) != 0; }

  // Called by WaitSeconds.
  void wait(uint64_t id, double seconds);

 private:
  struct Task {
    Sequence::Handle handle{};
    std::function<void()> fn;
    const Component* owner = nullptr;
    double wake = 0;
    uint64_t registered_frame = 0;
    bool running = false;
    bool cancelled = false;
  };
  struct HeapEntry {
    double wake;
    uint64_t id;
    bool operator>(const HeapEntry& o) const { return wake != o.wake ? wake > o.wake : id > o.id; }
  };
  void run(uint64_t id);
  void finish(uint64_t id);
  void drop(uint64_t id);

  const Time& time_;
  uint64_t next_id_ = 1;
  std::unordered_map<uint64_t, Task> tasks_;
  std::unordered_map<const Component*, std::vector<uint64_t>> by_owner_;
  std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<>> heap_;
};

}  // namespace engine
