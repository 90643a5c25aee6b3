# BENCH_N persistent Hash sprites, each moved and bounced off the edges by
# the game's own Ruby loop, written as a game writes it.
def tick args
  args.state.sprites ||= Array.new(BENCH_N) do |i|
    { x: (i * 7) % 1264, y: (i * 13) % 704, w: 16, h: 16, path: "sprites/dot.png",
      dx: (i % 7) - 3 + 0.5, dy: (i % 5) - 2 + 0.5 }
  end
  args.state.sprites.each do |s|
    s[:x] += s[:dx]
    s[:y] += s[:dy]
    s[:dx] = -s[:dx] if s[:x] < 0 || s[:x] > 1264
    s[:dy] = -s[:dy] if s[:y] < 0 || s[:y] > 704
  end
  args.outputs.sprites << args.state.sprites
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
