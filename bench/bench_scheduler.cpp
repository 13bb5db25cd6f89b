// The scheduler's cost must grow with the waits that fall due, not with the
// waits that are pending.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/scene/Binding.h"

namespace {

struct Waiter : engine::Component {
  SD_COMPONENT(Waiter)
 public:
  static void describe(engine::Binder<Waiter>&) {}
  int done = 0;
  engine::Sequence wait_long() { co_await engine::seconds(1e9); }
  // Falls due every frame, for ever.
  engine::Sequence tick() {
    for (;;) {
      co_await engine::next_frame();
      ++done;
    }
  }
};

void BM_Waits(benchmark::State& state) {
  engine::Engine e;
  engine::ObjectRef o = e.world().spawn("waiter");
  auto* w = o.get()->add_component<Waiter>();
  const int pending = static_cast<int>(state.range(0));
  for (int i = 0; i < 10; ++i) w->start_sequence(w->tick());
  for (int i = 10; i < pending; ++i) w->start_sequence(w->wait_long());
  e.frame(1.0 / 60);
  for (auto _ : state) e.frame(1.0 / 60);
  benchmark::DoNotOptimize(w->done);
}
BENCHMARK(BM_Waits)->Arg(10)->Arg(10000);

}  // namespace
