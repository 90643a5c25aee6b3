# Put before a GL benchmark case (bench/gl.sh): samples the render rate the
# host reports once a second after the warm-up and, at BENCH_TICKS, prints
# their mean as "GLFPS fps=..." and quits.
def bench_render_rate args
  args.state.bench_rates ||= []
  tick = Kernel.tick_count
  args.state.bench_rates << args.runtime.current_framerate_render if tick > 120 && tick % 60 == 0
  return unless tick == BENCH_TICKS
  rates = args.state.bench_rates
  puts "GLFPS fps=#{(rates.inject(0.0) { |sum, rate| sum + rate } / rates.length).round(1)}" unless rates.empty?
  args.runtime.request_quit
end
