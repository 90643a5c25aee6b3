# BENCH_N sprites with a velocity, bouncing off the edges of the screen.
def tick args
  stars = args.state.stars ||= Array.new(BENCH_N) do |i|
    { x: (i * 7) % 1264, y: (i * 13) % 704, w: 16, h: 16, path: "sprites/dot.png",
      dx: (i % 7) - 3 + 0.5, dy: (i % 5) - 2 + 0.5 }
  end
  i = 0
  n = stars.length
  while i < n
    s = stars[i]
    x = s[:x] + s[:dx]
    y = s[:y] + s[:dy]
    s[:dx] = -s[:dx] if x < 0 || x > 1264
    s[:dy] = -s[:dy] if y < 0 || y > 704
    s[:x] = x
    s[:y] = y
    i += 1
  end
  args.outputs.sprites << stars
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
