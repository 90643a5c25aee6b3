# N streams, each fed by a callable that answers 1,600 stereo samples (one
# tick of 48 kHz audio) whenever the engine asks for a block.
BLOCK = Array.new(1600) { |i| 0.05 * Math.sin(i * 0.06) }

def tick args
  if Kernel.tick_count == 0
    BENCH_N.times { |i| args.audio[:"stream_#{i}"] = { input: [2, 48000, -> { BLOCK }] } }
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
