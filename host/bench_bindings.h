// Benchmark runs only: the game's own tick timed apart from the framework's.
#pragma once
#include <mruby.h>

// Does nothing unless LUMENFORGE_BENCH was set at start-up.
void bind_bench_game_tick(mrb_state *mrb, mrb_value runtime);
