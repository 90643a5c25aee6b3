// Benchmark runs only: times the game's own `tick` apart from the
// framework's steps around it, by wrapping the runtime's call of it. Bound
// onto Velk::Runtime from host/ffi_module.cpp's list when LUMENFORGE_BENCH
// was set at start-up. Simulation thread.
#include <mruby.h>
#include <mruby/compile.h>

#include "base/bench_timing.h"
#include "base/ffi_class.h"
#include "base/host_calls.h"
#include "base/host_state.h"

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

// `ensure` keeps the figure whole when the game's tick raises; Ruby's own
// ensure, so a raising tick unwinds exactly as without the benchmark.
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

const ffi_method bench_methods[] = {
    {"__bench_game_tick_begin__", game_tick_begin, MRB_ARGS_NONE()},
    {"__bench_game_tick_end__", game_tick_end, MRB_ARGS_NONE()},
};

bool bench_run(host_state *state) { return bench_enabled; }

void wrap_tick_core(host_state *state, RClass *runtime) {
  mrb_load_string(state->mrb, WRAP_TICK_CORE);
  host_log_pending_exception(state->mrb);
}

}  // namespace

extern const ffi_class_binding framework_bench_binding =
    ffi_framework_class("Velk::Runtime", bench_methods, bench_run, wrap_tick_core);
