# The runtime's frame-rate measurement, its warning threshold and the
# diagnostics text and overlay.

def with_framerate_fields fields
  names = [:@tick_speed_sum, :@tick_speed_count, :@last_framerate, :@previous_framerate]
  saved = names.map { |name| $velk.instance_variable_get(name) }
  saved_tick = Kernel.tick_count
  fields.each { |name, value| $velk.instance_variable_set(:"@#{name}", value) }
  yield
ensure
  names.each_with_index { |name, i| $velk.instance_variable_set(name, saved[i]) }
  Kernel.tick_count = saved_tick
end

def test_current_framerate_table args, assert
  [
    # seconds crossed, ticks counted, rate
    [nil, nil, 60],
    [0, 0, 60],
    [0, 121, 60],
    [2, 121, 60],
    [3, 135, 45.0],
    [4, 120, 30.0],
  ].each do |sum, count, rate|
    with_framerate_fields(tick_speed_sum: sum, tick_speed_count: count) do
      assert.equal! $velk.current_framerate, rate, [sum, count].inspect
    end
  end
end

def test_framerate_threshold_table args, assert
  [
    # last low, previous rate, game tick, below?
    [60, 50, 700, true],
    [60, 50, 500, false],
    [40, 50, 700, false],
    [60, 40, 700, false],
  ].each do |last, previous, tick, expected|
    with_framerate_fields(tick_speed_sum: 3, tick_speed_count: 135, last_framerate: last,
                          previous_framerate: previous) do
      Kernel.tick_count = tick
      assert.equal! $velk.framerate_below_threshold?, expected, [last, previous, tick].inspect
    end
  end
end

def test_framerate_diagnostics_text_and_overlay args, assert
  outputs = $velk.args.outputs
  outputs.solids << { x: 0, y: 0, w: 1, h: 1 }
  outputs.solids << { x: 0, y: 0, w: 1, h: 1 }
  text = $velk.framerate_get_diagnostics
  outputs.solids.clear
  assert.true! text.start_with?("* INFO: Framerate Diagnostics\n"), text
  assert.true! text.include?("\nPRIMITIVE   COUNT, STATIC COUNT\nsolids:     2, 0\nsprites:    0, 0\n"), text
  assert.true! text.include?("\nreserved:   "), text
  counts = text.split("\nPRIMITIVE   COUNT, STATIC COUNT\n")[1].split("\n\n")[0]
  names = counts.split("\n").map { |line| line.split(":")[0] }
  assert.equal! names, ["solids", "sprites", "primitives", "labels", "lines", "borders", "debug", "reserved"]
  assert.true! $velk.framerate_warning_message.start_with?("* WARNING:\nYour average framerate dropped"), "warning"
  overlay = $velk.framerate_diagnostics_primitives
  assert.equal! overlay.length, 6
  assert.equal! overlay[0].slice(:x, :y, :w, :h, :a), { x: 0, y: 627, w: 500, h: 93, a: 128 }
  assert.equal! overlay[2][:text], "FPS: 60.00"
  assert.equal! overlay[5][:y], 655
end

def test_current_fps_stores_the_hosts_rates args, assert
  saved = [$velk.current_framerate_calc, $velk.current_framerate_render]
  $velk.current_fps(58, 61)
  assert.equal! [$velk.current_framerate_calc, $velk.current_framerate_render], [58, 61]
ensure
  $velk.current_fps(*saved)
end
