# Velk::Recording against a stand-in runtime: what is saved, what a failed
# save keeps, how replay files are read and in what order their events are
# called back.

# Counts resets and seeds, keeps written files in memory, and takes the
# replayed callbacks.
class RecordingTestRuntime
  attr_reader :resets, :seeds, :files, :calls, :console
  attr_accessor :refuse_writes

  def initialize
    @resets = 0
    @seeds = []
    @files = {}
    @calls = []
    @refuse_writes = []
  end

  def __reset__(*) = @resets += 1
  def set_rng(seed) = @seeds << seed
  def read_file(name) = @files[name]
  def ffi_file = self
  def hotload_on_write_file(_name) = nil

  def write(name, text)
    return false if @refuse_writes.include?(name)
    @files[name] = text
    true
  end

  def mouse_move(*args) = @calls << [:mouse_move, *args]
  def key_down_raw(*args) = @calls << [:key_down_raw, *args]
end

def with_stand_in_runtime
  runtime = RecordingTestRuntime.new
  saved_velk = $velk
  saved_data = $replay_data
  $velk = runtime
  yield runtime, Velk::Recording.new(runtime)
ensure
  $velk = saved_velk
  $replay_data = saved_data
end

def test_a_recording_saves_its_events_in_order args, assert
  with_stand_in_runtime do |runtime, recording|
    recording.start_recording 5
    recording.record_input_history :mouse_move, 320, 180, 2
    recording.tick
    recording.record_input_history :key_down_raw, 97, 0, 2
    recording.tick
    assert.equal!(recording.stop_recording("r.txt"), "r.txt")
    lines = runtime.files["r.txt"].split("\n")
    assert.equal!(lines[0..2], ["replay_version 2.0", "stopped_at 2", "seed 5"])
    assert.true!(lines[3].start_with?("recorded_at "))
    assert.equal!(lines[4..-1], ["[:mouse_move, 320, 180, 2, 1, 0]", "[:key_down_raw, 97, 0, 2, 2, 1]"])
    assert.equal!(runtime.files["last_replay.txt"], runtime.files["r.txt"])
    assert.equal!([recording.is_recording?, recording.input_history, runtime.resets, runtime.seeds],
                  [false, nil, 2, [5]])
  end
end

def test_a_recording_that_cannot_be_saved_keeps_running args, assert
  with_stand_in_runtime do |runtime, recording|
    recording.start_recording 5
    recording.record_input_history :mouse_move, 1, 2, 2
    runtime.refuse_writes << "full/r.txt"
    assert.nil!(recording.stop_recording("full/r.txt"))
    assert.equal!([recording.is_recording?, recording.input_history.length], [true, 1])
    assert.nil!(recording.stop_recording(nil), "no name: still recording")
    assert.true!(recording.is_recording?)
    assert.equal!(recording.stop_recording("r.txt"), "r.txt")
    assert.true!(runtime.files["r.txt"].include?("[:mouse_move, 1, 2, 2, 1, 0]"))
  end
end

def test_cancel_writes_nothing_and_recording_excludes_replay args, assert
  with_stand_in_runtime do |runtime, recording|
    assert.nil!(recording.start_recording, "a seed is needed")
    recording.start_recording 1
    assert.nil!(recording.start_recording(2), "already recording")
    recording.cancel
    assert.equal!([recording.is_recording?, runtime.files], [false, {}])
  end
end

def test_a_replay_calls_each_ticks_events_in_id_order args, assert
  with_stand_in_runtime do |runtime, recording|
    runtime.files["r.txt"] = "replay_version 2.0\nstopped_at 3\nseed 9\nrecorded_at 2026-01-01 10:00:00 +0000\n" \
                             "[:key_down_raw, 98, 0, 2, 3, 1]\n[:mouse_move, 1.5, -2, 2, 2, 1]\n" \
                             "[:mouse_move, 7, 8, 2, 1, 0]\n\n"
    assert.true!(recording.start_replay("r.txt"))
    assert.equal!($replay_data[:recorded_at], "2026-01-01 10:00:00 +0000")
    recording.record_input_history :mouse_move, 0, 0, 2
    assert.nil!(recording.input_history, "nothing is recorded while replaying")
    ticks = []
    4.times do
      recording.stage_replay_values
      ticks << runtime.calls.dup
      runtime.calls.clear
      recording.tick
    end
    assert.equal!(ticks, [[[:mouse_move, 7, 8, :replay]],
                          [[:mouse_move, 1.5, -2, :replay], [:key_down_raw, 98, 0, :replay]],
                          [], []])
    assert.equal!([recording.is_replaying?, $replay_data, runtime.seeds], [false, nil, [9]])
  end
end

def test_a_broken_replay_file_starts_nothing args, assert
  with_stand_in_runtime do |runtime, recording|
    [
      "replay_version 2.0\n[:mouse_move, 1, 2, 2, 1]\n",
      "replay_version 2.0\n[:instance_eval, 1, 2, 2, 1, 0]\n",
      "replay_version 2.0\n[:mouse_move, 1, 2, 3, 1, 0]\n",
      "replay_version 2.0\n[:mouse_move, 1, 2, 2, 1, -4]\n",
      "replay_version 2.0\nseed many\n",
      "replay_version 2.0\n[:mouse_move, 1e5, 2, 2, 1, 0]\n",
      "",
      # Values their callbacks cannot take, and no seed.
      "replay_version 2.0\nseed 1\n[:key_up_player_two, 99, 0, 1, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:key_down_player_one, 15.5, 0, 1, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:mouse_button_up, 64, 0, 1, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:mouse_button_pressed, 0, 0, 1, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:right_analog_y_player_2, 32768, 0, 1, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:mouse_wheel, 1.0e999, 0, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:key_down_raw, 97, 65536, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:key_up_raw, -1, 0, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:finger_down, 1, 2, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:key_down_player_one, 15, 0, 2, 1, 0]\n",
      "replay_version 2.0\nstopped_at 5\n",
      # Text beyond ASCII and invalid bytes where a name or a number stands.
      "replay_version 2.0\nseed 1\n[:mouse_möve, 1, 2, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:mouse_move\xFF, 1, 2, 2, 1, 0]\n",
      "replay_version 2.0\nseed 1\n[:mouse_move, 1é, 2, 2, 1, 0]\n",
      "replay_version 2.0\nseed ١\n[:mouse_move, 1, 2, 2, 1, 0]\n",
    ].each do |text|
      runtime.files["bad.txt"] = text
      assert.false!(recording.start_replay("bad.txt"), text)
      assert.equal!([recording.is_replaying?, $replay_data, runtime.resets], [false, nil, 0], text)
    end
    assert.false!(recording.start_replay("missing.txt"))
  end
end

def test_a_replay_file_takes_every_value_its_callbacks_take args, assert
  with_stand_in_runtime do |runtime, recording|
    runtime.files["edges.txt"] = "replay_version 2.0\nrecorded_at 1. März 2024, Zoë\nseed -4\n" \
                                 "[:key_down_raw, 1073741906, 65535, 2, 1, 0]\n[:key_up_raw, 0, 0, 2, 2, 0]\n" \
                                 "[:mouse_move, -12.5, 1.0e300, 2, 3, 0]\n[:mouse_wheel, -3, 2.5, 2, 4, 0]\n" \
                                 "[:mouse_button_pressed, 1, 0, 1, 5, 0]\n[:mouse_button_up, 63.0, 0, 1, 6, 0]\n" \
                                 "[:key_held_player_two, 27.0, 0, 1, 7, 0]\n[:key_up_player_one, 1, 0, 1, 8, 0]\n" \
                                 "[:left_analog_y_player_2, -32768, 7, 1, 9, 0]\n" \
                                 "[:right_analog_x_player_1, 32767.0, 0, 1, 10, 0]\n"
    assert.true!(recording.start_replay("edges.txt"))
    assert.equal!([$replay_data[:seed], $replay_data[:input_history][0].length], [-4, 10])
    assert.equal!($replay_data[:recorded_at], "1. März 2024, Zoë")
  end
end

# Lines as the writer writes them and the same events spaced or written by
# hand read alike; a recording's own file reads back as recorded.
def test_replay_lines_read_alike_as_written_and_by_hand args, assert
  with_stand_in_runtime do |runtime, recording|
    recording.start_recording 3
    [[:mouse_move, 320.5, -180, 2], [:mouse_wheel, 1.0e+20, -0.25, 2], [:key_down_raw, 1073741906, 65535, 2],
     [:mouse_button_up, 3, 0, 1], [:left_analog_x_player_1, -32768, 0, 1]].each_with_index do |event, i|
      recording.record_input_history(*event)
      recording.tick if i.odd?
    end
    recording.stop_recording "written.txt"
    written = runtime.files["written.txt"]
    assert.true! recording.start_replay("written.txt")
    as_written = $replay_data[:input_history]
    recording.stop_replay
    assert.equal! as_written[0][0], { id: 1, name: :mouse_move, value_1: 320.5, value_2: -180, value_count: 2 }
    assert.equal! as_written[0][1][:value_1], 1.0e+20
    assert.equal! as_written[2][0], { id: 5, name: :left_analog_x_player_1, value_1: -32768, value_2: 0,
                                     value_count: 1 }
    by_hand = written.gsub(", ", " ,  ").gsub("[:", " [ :").gsub("]", " ]\r").gsub("320.5", "0320.50")
                     .gsub(" 0 ,", " -0 ,").gsub(":mouse_wheel", "mouse:_wheel")
    assert.true! by_hand != written
    runtime.files["by_hand.txt"] = by_hand
    assert.true! recording.start_replay("by_hand.txt"), by_hand
    assert.equal! $replay_data[:input_history], as_written
    recording.stop_replay
  end
end
