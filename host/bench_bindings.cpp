// Benchmark runs only: times the game's own `tick` apart from the
// framework's steps around it, by wrapping the runtime's call of it.
// Simulation thread.
#include "host/bench_bindings.h"

#include <mruby.h>
#include <mruby/compile.h>

#include "base/bench_timing.h"

namespace {

uint64_t game_tick_start = 0;

mrb_value game_tick_begin(mrb_state *mrb, mrb_value self) {
  game_tick_start = bench_clock();
  return mrb_nil_value();
}

mrb_value game_tick_end(mrb_state *mrb, mrb_value self) {
  bench_note_game_tick(bench_ms_since(game_tick_start));
  return mrb_nil_value();
}

// `ensure` keeps the figure whole when the game's tick raises.
const char *const WRAP_TICK_CORE =
    "class Velk::Runtime\n"
    "  alias_method :__bench_tick_core__, :tick_core\n"
    "  def tick_core\n"
    "    __bench_game_tick_begin__\n"
    "    __bench_tick_core__\n"
    "  ensure\n"
    "    __bench_game_tick_end__\n"
    "  end\n"
    "end\n";

}  // namespace

void bind_bench_game_tick(mrb_state *mrb, mrb_value runtime) {
  if (!bench_enabled) return;
  RClass *klass = mrb_obj_class(mrb, runtime);
  mrb_define_method(mrb, klass, "__bench_game_tick_begin__", game_tick_begin, MRB_ARGS_NONE());
  mrb_define_method(mrb, klass, "__bench_game_tick_end__", game_tick_end, MRB_ARGS_NONE());
  mrb_load_string(mrb, WRAP_TICK_CORE);
}
