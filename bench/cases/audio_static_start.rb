# N new one-second sample arrays (44,100 Floats each) started every tick,
# replacing the previous tick's: the passage converts and uploads them all.
TONE = Array.new(44100) { |i| 0.05 * Math.sin(i * 0.06) }

def tick args
  BENCH_N.times { |i| args.audio[:"tone_#{i}"] = { input: [1, 44100, TONE] } }
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
