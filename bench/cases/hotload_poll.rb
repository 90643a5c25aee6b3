# Times the hot reload's poll of every watched file (the work of every 60th
# tick), the other ticks' counter checks, and recording's per-tick work.
# Run by bench/hotload.sh, which writes the required files.
BENCH_FILES.times { |i| require "app/lib/f#{i + 1}.rb" }

def bench_median samples
  sorted = samples.sort
  sorted[sorted.length.idiv(2)]
end

def bench_ms
  started = Time.now
  yield
  (Time.now - started) * 1000
end

def tick args
  return unless Kernel.tick_count == 120
  velk = $velk
  polls = 30.times.map do
    velk.instance_variable_set(:@hotload_if_needed, 59)
    bench_ms { velk.hotload_source_files }
  end
  quiet = 30.times.map do
    bench_ms do
      1000.times do
        velk.instance_variable_set(:@hotload_if_needed, 0)
        velk.hotload_source_files
      end
    end / 1000
  end
  recording = velk.recording
  recording.start_recording 1
  recorded = 30.times.map do
    bench_ms do
      1000.times do
        velk.stage_replay_values
        recording.tick
        velk.render_replay_mouse
        velk.record_input_history :mouse_move, 320, 180, 2
        velk.record_input_history :key_down_raw, 97, 0, 2
      end
    end / 1000
  end
  recording.cancel
  puts "BENCH watched=#{velk.files_to_reload.length} poll_ms=#{bench_median(polls).round(3)} " \
       "other_tick_ms=#{bench_median(quiet).round(5)} recording_tick_ms=#{bench_median(recorded).round(5)}"
  velk.request_quit
end
