# The game's own long-lived Array, cleared and refilled with BENCH_N new Hashes every tick, for BENCH_TICKS ticks.
$pool = []

def tick args
  n = BENCH_N
  pool = $pool
  pool.clear
  i = 0
  while i < n
    pool << { x: (i * 7) % 1264, y: (i * 13) % 704, w: 4, h: 4, id: i }
    i += 1
  end
  args.outputs.labels << { x: 10, y: 30, text: pool.size.to_s }
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
