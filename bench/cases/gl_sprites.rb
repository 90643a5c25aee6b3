# BENCH_N persistent 32-pixel sprites bouncing off the edges, for the GL
# benchmark (bench/gl.sh, which puts bench/gl_render_rate.rb before it).
def tick args
  args.state.sprites ||= Array.new(BENCH_N) do |i|
    { x: (i * 7) % 1248, y: (i * 13) % 688, w: 32, h: 32, path: "sprites/dot.png",
      dx: (i % 7) - 3 + 0.5, dy: (i % 5) - 2 + 0.5 }
  end
  args.state.sprites.each do |s|
    s[:x] += s[:dx]
    s[:y] += s[:dy]
    s[:dx] = -s[:dx] if s[:x] < 0 || s[:x] > 1248
    s[:dy] = -s[:dy] if s[:y] < 0 || s[:y] > 688
  end
  args.outputs.sprites << args.state.sprites
  bench_render_rate args
end

