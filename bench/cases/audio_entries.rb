# N looping one-second tones playing at once, each with gain and position:
# the audio passage's steady cost, every entry read and applied every tick.
TONE = Array.new(44100) { |i| 0.05 * Math.sin(i * 0.06) }

def tick args
  if Kernel.tick_count == 0
    BENCH_N.times { |i| args.audio[:"tone_#{i}"] = { input: [1, 44100, TONE], looping: true, gain: 0.5, x: i } }
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
