# BENCH_N rounds of whole-number arithmetic per tick, as game logic does it
# (counters, products, remainders, shifts, comparisons, a running score),
# all within 64 bits: what growing Integers cost the Integers that never grow.
def tick args
  score = args.state.score ||= 0
  i = 0
  seed = Kernel.tick_count
  while i < BENCH_N
    seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648
    cell = (seed >> 8) & 1023
    score += cell < 512 ? cell * 3 : cell - (i % 7)
    i += 1
  end
  args.state.score = score % 1_000_000_007
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
