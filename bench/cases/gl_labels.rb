# BENCH_N new labels of 20 characters every tick, for the GL benchmark
# (bench/gl.sh, which puts bench/gl_render_rate.rb before it).
def tick args
  n = BENCH_N
  labels = args.outputs.labels
  i = 0
  while i < n
    labels << { x: (i * 7) % 1100, y: (i * 13) % 700, text: "Lumenforge draws 20c", r: i % 256 }
    i += 1
  end
  bench_render_rate args
end
