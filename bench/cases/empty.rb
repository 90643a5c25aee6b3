# An empty game: what is left is the framework's own work per tick.
def tick args
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
