# The draw walk and the runtime's render methods, seen through a recorder
# that stands in for the FFI::Draw object: which calls a pass makes, in
# which order, with which values, and what a failing primitive does.

class DrawTestRecorder
  attr_reader :calls

  def initialize
    @calls = []
  end

  [:draw_solid, :draw_border, :draw_line, :draw_label, :draw_sprite_3, :draw_screenshot, :upload_pixel_array,
   :toggle_cursor, :toggle_fullscreen, :openurl, :unload_sprite].each do |name|
    define_method(name) { |*values| @calls << [name, *values]; nil }
  end
end

class DrawTestSprite
  attr_sprite
end

class DrawTestOverride
  def draw_override(ffi)
    ffi.draw_solid(-1, -1, -1, -1, 1, 2, 3, 4)
  end
end

class DrawTestNoFields
end

def draw_test_error
  yield
  nil
rescue Exception => e
  e
end

# Runs the block with the recorder as the runtime's draw object and the
# runtime's pause and production flags restored afterwards.
def draw_test_recording
  recorder = DrawTestRecorder.new
  saved = [$velk.ffi_draw, $velk.paused, $velk.production]
  $velk.instance_variable_set(:@ffi_draw, recorder)
  yield recorder
ensure
  $velk.instance_variable_set(:@ffi_draw, saved[0])
  $velk.paused = saved[1]
  $velk.instance_variable_set(:@production, saved[2])
end

# Counts the exceptions the walk exports instead of writing dump files.
def draw_test_exports
  exports = []
  $velk.singleton_class.send(:define_method, :__export_exception__) { |e| exports << e }
  yield exports
ensure
  $velk.singleton_class.send(:remove_method, :__export_exception__)
end

def draw_test_layers(args)
  outputs = Velk::Outputs.new(args: args)
  names = [:solids, :static_solids, :sprites, :static_sprites, :primitives, :static_primitives, :labels,
           :static_labels, :lines, :static_lines, :borders, :static_borders, :debug, :static_debug,
           :reserved, :static_reserved]
  # Pushed in reverse, so the order drawn is the walk's and not the pushes'.
  names.each_with_index.to_a.reverse.each do |name, i|
    outputs.send(name) << { x: i + 1, y: 0, w: 1, h: 1, text: "t", path: "p", x2: 1, y2: 1 }.solid
  end
  outputs
end

def test_draw_walk_layer_order args, assert
  outputs = draw_test_layers(args)
  draw_test_recording do |recorder|
    $velk.instance_variable_set(:@production, false)
    assert.nil!($velk.primitives(outputs))
    assert.equal!(recorder.calls.map { |c| [c[0], c[1]] },
                  [[:draw_solid, 1], [:draw_solid, 2], [:draw_sprite_3, 3], [:draw_sprite_3, 4],
                   [:draw_solid, 5], [:draw_solid, 6], [:draw_label, 7], [:draw_label, 8],
                   [:draw_line, 9], [:draw_line, 10], [:draw_border, 11], [:draw_border, 12],
                   [:draw_solid, 13], [:draw_solid, 14], [:draw_solid, 15], [:draw_solid, 16]])
    recorder.calls.clear
    $velk.instance_variable_set(:@production, true)
    $velk.primitives(outputs)
    assert.equal!(recorder.calls.map { |c| c[1] }, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16],
                  "a production build skips the debug layers")
  end
end

def test_draw_values_passed_per_kind args, assert
  sprite = DrawTestSprite.new
  sprite.x = 5
  sprite.path = "s.png"
  sprite.flip_vertically = true
  [
    [:draw_solid, { x: 1, y: 2, w: 3, h: 4 }, [:draw_solid, 1, 2, 3, 4, nil, nil, nil, nil]],
    [:draw_solid, [1, 2, 3, 4, 5, 6, 7].solid, [:draw_solid, 1, 2, 3, 4, 5, 6, 7, nil]],
    [:draw_solid, { rect: [1, 2, 3, 4], rgba: [9, 8, 7, 6] }, [:draw_solid, 1, 2, 3, 4, 9, 8, 7, 6]],
    [:draw_border, [1.5, 2, 3, 4, 0, 0, 0, 128].border, [:draw_border, 1.5, 2, 3, 4, 0, 0, 0, 128]],
    [:draw_line, { x: 1, y: 2, x2: 3, y2: 4, r: 255 }, [:draw_line, 1, 2, 3, 4, 255, nil, nil, nil]],
    [:draw_line, [1, 2, 3, 4, 5, 6, 7, 8].line, [:draw_line, 1, 2, 3, 4, 5, 6, 7, 8]],
    [:draw_label, [10, 20, "hi"].label, [:draw_label, 10, 20, "hi", 0, 0, nil, nil, nil, nil, nil]],
    [:draw_label, [10, 20, "hi", 3, 1, 1, 2, 3, 4, "f.ttf"].label,
     [:draw_label, 10, 20, "hi", 3, 1, 1, 2, 3, 4, "f.ttf"]],
    # Text and font as Strings: nil text is the empty text, a nil or false
    # font the default one.
    [:draw_label, { x: 1, y: 2, text: 42, font: :mono }, [:draw_label, 1, 2, "42", nil, nil, nil, nil, nil, nil, "mono"]],
    [:draw_label, { x: 1, y: 2, font: false }, [:draw_label, 1, 2, "", nil, nil, nil, nil, nil, nil, nil]],
    [:draw_sprite, [0, 0, 10, 10, "p.png"].sprite,
     [:draw_sprite_3, 0, 0, 10, 10, "p.png", nil, nil, nil, nil, nil, nil, nil, nil, nil, false, false,
      nil, nil, nil, nil, nil, nil]],
    [:draw_sprite, (0..21).to_a.sprite,
     [:draw_sprite_3, 0, 1, 2, 3, "4", 5, 6, 7, 8, 9, 10, 11, 12, 13, true, true, 16, 17, 18, 19, 20, 21]],
    [:draw_sprite, { x: 1, y: 2, w: 3, h: 4, path: :target, flip_horizontally: 0, flip_vertically: false },
     [:draw_sprite_3, 1, 2, 3, 4, "target", nil, nil, nil, nil, nil, nil, nil, nil, nil, true, false,
      nil, nil, nil, nil, nil, nil]],
    [:draw_sprite, { x: 1 }, [:draw_sprite_3, 1, nil, nil, nil, "", nil, nil, nil, nil, nil, nil, nil, nil, nil,
                              false, false, nil, nil, nil, nil, nil, nil]],
    [:draw_sprite, sprite, [:draw_sprite_3, 5, nil, nil, nil, "s.png", nil, nil, nil, nil, nil, nil, nil, nil, nil,
                            false, true, nil, nil, nil, nil, nil, nil]],
    [:draw_screenshot, [0, 0, 100, 50, "shot.png"].sprite,
     [:draw_screenshot, "shot.png", 0, 0, 100, 50, nil, nil, nil, nil, nil, nil, nil, nil, nil, false, false,
      nil, nil, nil, nil, nil, nil]],
    [:draw_screenshot, { x: 0, y: 0, w: 1, h: 1, path: "k.png", angle: 5, r: 1, g: 2, b: 3, a: 0 },
     [:draw_screenshot, "k.png", 0, 0, 1, 1, 5, 0, 1, 2, 3, nil, nil, nil, nil, false, false,
      nil, nil, nil, nil, nil, nil]],
    [:draw_primitive, { x: 1, text: "a" }, [:draw_label, 1, nil, "a", nil, nil, nil, nil, nil, nil, nil]],
    [:draw_primitive, [1, 2, 3, 4].border, [:draw_border, 1, 2, 3, 4, nil, nil, nil, nil]],
    [:draw_solid, DrawTestOverride.new, [:draw_solid, -1, -1, -1, -1, 1, 2, 3, 4]],
    [:draw_primitive, DrawTestOverride.new.tap { |o| o.define_singleton_method(:primitive_marker) { :label } },
     [:draw_solid, -1, -1, -1, -1, 1, 2, 3, 4]],
  ].each_with_index do |(method, primitive, call), i|
    draw_test_recording do |recorder|
      assert.nil!($velk.send(method, primitive), "case #{i}")
      assert.equal!(recorder.calls, [call], "case #{i}: #{method} #{primitive}")
    end
  end

  draw_test_recording do |recorder|
    [:draw_solid, :draw_border, :draw_line, :draw_label, :draw_sprite, :draw_screenshot, :draw_primitive].each do |m|
      assert.nil!($velk.send(m, nil))
      assert.nil!($velk.send(m, false))
    end
    assert.equal!(recorder.calls, [], "nil and false draw nothing")
  end
end

def test_draw_errors args, assert
  draw_test_recording do |recorder|
    e = draw_test_error { $velk.draw_primitive({ x: 0, y: 0, w: 10, h: 10 }) }
    assert.true!(e.message.start_with?("* ERROR:\n{"), e.message)
    assert.true!(e.message.include?("I don't know how to use the above "), e.message)
    assert.true!(e.message.include?("\nreturns :solid, :sprite, :label, :line, or :border. If the object\n"),
                 e.message)
    assert.true!(e.message.end_with?("is a Hash, please add { primitive_marker: :PRIMITIVE_SYMBOL } to the Hash.\n\n"),
                 e.message)

    e = draw_test_error { $velk.draw_solid(DrawTestNoFields.new) }
    assert.true!(e.message.start_with?("* ERROR:\nFailed to convert "), e.message)
    assert.true!(e.message.include?(" for rendering (solid).\n\nA primitive must respond to :primitive_marker, " \
                                    "and then subsequently\nrespond to ALL the methods required for that " \
                                    "specific marker:\n\n"), e.message)
    [:draw_border, :draw_line, :draw_label, :draw_sprite, :draw_screenshot].zip(
      [:border, :line, :label, :sprite, :screenshot]
    ).each do |method, kind|
      e = draw_test_error { $velk.send(method, DrawTestNoFields.new) }
      assert.true!(e.message.include?(" for rendering (#{kind}).\n"), e.message)
    end
    assert.equal!(recorder.calls, [])
  end
end

def test_draw_walk_failure_pauses_and_exports_once args, assert
  outputs = Velk::Outputs.new(args: args)
  outputs.solids << [0, 0, 1, 1]
  outputs.static_primitives << { x: 0, y: 0, w: 1, h: 1 }
  outputs.labels << [0, 0, "after"]
  draw_test_recording do |recorder|
    draw_test_exports do |exports|
      $velk.paused = false
      assert.nil!($velk.primitives(outputs), "the walk rescues")
      assert.true!($velk.paused, "a failing walk pauses the game")
      assert.equal!(recorder.calls.map(&:first), [:draw_solid], "the rest of the pass is skipped")
      assert.equal!(exports.length, 1)
      assert.true!(exports[0].message.include?("I don't know how to use the above"), exports[0].message)

      # While paused the static primitive fails again on every engine step.
      3.times { $velk.primitives(outputs) }
      assert.equal!(exports.length, 1, "the same failure is exported once")
      assert.equal!(recorder.calls.map(&:first), [:draw_solid] * 4, "and still cuts the pass short")

      outputs.static_primitives.clear
      outputs.static_primitives << { x: 1, y: 0, w: 1, h: 1 }
      $velk.primitives(outputs)
      assert.equal!(exports.length, 2, "a changed message is exported")

      $velk.paused = false
      $velk.primitives(outputs)
      assert.equal!(exports.length, 3, "after the game went on, the same failure is exported again")
    end
  end
end

# A Hash that is its own rect recurses until the stack runs out: the walk
# must survive SystemStackError, which a plain rescue does not catch.
def test_draw_walk_survives_a_self_containing_primitive args, assert
  outputs = Velk::Outputs.new(args: args)
  loop_hash = { w: 10, h: 10 }
  loop_hash[:rect] = loop_hash
  outputs.static_solids << loop_hash
  outputs.sprites << [0, 0, 1, 1, "after.png"]
  draw_test_recording do |recorder|
    draw_test_exports do |exports|
      assert.nil!($velk.primitives(outputs))
      assert.equal!(exports.map(&:class), [SystemStackError])
      assert.true!(exports[0].message.include?("for rendering (solid)"), exports[0].message)
      assert.equal!(recorder.calls, [])
      assert.true!($velk.paused)
    end
  end
end

def test_draw_tick_render_override args, assert
  outputs = draw_test_layers(args)
  $top_level.define_singleton_method(:primitives_override) { true }
  $top_level.define_singleton_method(:tick_render) { |a, pass| [:rendered, a.equal?($velk.args), pass.equal?(outputs)] }
  draw_test_recording do |recorder|
    assert.equal!($velk.primitives(outputs), [:rendered, true, true])
    assert.equal!(recorder.calls, [])
  end
ensure
  $top_level.singleton_class.send(:remove_method, :primitives_override)
  $top_level.singleton_class.send(:remove_method, :tick_render)
end

def test_draw_host_pass_questions args, assert
  outputs = Velk::Outputs.new(args: args, target: :rt, width: 64, height: 32)
  outputs.transient = true
  assert.equal!([$velk.target(outputs), $velk.render_transient(outputs), $velk.render_width(outputs),
                 $velk.render_height(outputs)], ["rt", true, 64, 32])
  assert.equal!([$velk.target(nil), $velk.render_transient(nil), $velk.render_width(nil), $velk.render_height(nil)],
                [nil, false, 0, 0])
  assert.nil!($velk.primitives(nil))
  assert.true!($velk.passes.equal?($velk.args.passes))
  screenshots = $velk.args.outputs.screenshots
  screenshots.clear
  assert.false!($velk.take_screenshot)
  screenshots << [0, 0, 10, 10, "s.png"]
  assert.true!($velk.take_screenshot)
  draw_test_recording do |recorder|
    $velk.draw_screenshots
    assert.equal!(recorder.calls.map { |c| c[0, 2] }, [[:draw_screenshot, "s.png"]])
  end
  screenshots.clear
end

def test_draw_render_targets_and_passes args, assert
  b = args.render_target(:b)
  a = args.render_target("a")
  assert.true!(args.outputs[:a].equal?(a))
  assert.true!(args.render_target("b").equal?(b))
  assert.equal!(args.passes, [b, a])
  assert.equal!(args.render_targets.keys, ["b", "a"])
  assert.equal!([a.target, a.width, a.height], ["a", $velk.logical_width, $velk.logical_height])
  assert.equal!(a.instance_variable_get(:@background_color), [255, 255, 255, 0], "a transparent white background")
  args.clear_render_targets
  assert.equal!(args.render_targets, {})
  assert.false!(args.render_target(:a).equal?(a), "a new tick makes a new target")
end

def test_draw_clear_draw_passes args, assert
  runtime_args = $velk.args
  outputs = runtime_args.outputs
  target = runtime_args.render_target(:clear_me)
  runtime_args.pixel_array(:p)
  outputs.solids << [0, 0, 1, 1]
  outputs.reserved << [0, 0, 1, 1].solid
  outputs.static_solids << [0, 0, 1, 1]
  outputs.width = 5
  runtime_args.passes << outputs

  $velk.instance_variable_set(:@slowmo_factor_debounce, 1)
  $velk.clear_draw_passes
  $velk.instance_variable_set(:@slowmo_factor_debounce, nil)
  assert.equal!([outputs.solids.length, outputs.reserved.length, outputs.static_solids.length], [1, 0, 1],
                "slow motion keeps the skipped ticks' primitives, never the overlays")
  assert.equal!([outputs.target, outputs.width, outputs.height], [nil, nil, nil])
  assert.equal!([runtime_args.passes, runtime_args.render_targets, runtime_args.pixel_arrays], [[], {}, {}])
  assert.equal!(target.target, nil)

  $velk.clear_draw_passes
  assert.equal!([outputs.solids.length, outputs.static_solids.length], [0, 1])
  outputs.static_solids.clear
  outputs.tick
end

def test_draw_pixel_arrays_upload_only_whole_ones args, assert
  runtime_args = $velk.args
  ok = runtime_args.pixel_array(:ok)
  ok.width = 2
  ok.height = 1
  ok.pixels = [0xFF0000FF, 0xFF00FF00]
  short = runtime_args.pixel_array("short")
  short.width = 2
  short.height = 2
  short.pixels = [1, 2, 3]
  assert.true!(runtime_args.pixel_array("ok").equal?(ok))
  draw_test_recording do |recorder|
    assert.nil!($velk.pixel_arrays)
    assert.equal!(recorder.calls, [[:upload_pixel_array, "ok", 2, 1, [0xFF0000FF, 0xFF00FF00]]])
  end
  runtime_args.clear_pixel_arrays
  assert.equal!(runtime_args.pixel_arrays, {})
end

def test_draw_cursor_and_fullscreen_wrappers args, assert
  draw_test_recording do |recorder|
    assert.true!($velk.cursor_shown?)
    $velk.show_cursor
    $velk.hide_cursor
    $velk.hide_cursor
    assert.false!($velk.cursor_shown?)
    $velk.show_cursor
    $velk.set_window_fullscreen
    $velk.set_window_fullscreen(true)
    $velk.set_window_fullscreen(false)
    $velk.openurl("http://localhost/")
    $velk.reset_sprite("a.png")
    assert.equal!(recorder.calls, [[:toggle_cursor, false], [:toggle_cursor, true], [:toggle_fullscreen, true],
                                   [:toggle_fullscreen, false], [:openurl, "http://localhost/"],
                                   [:unload_sprite, "a.png"]])
  end
  assert.nil!($velk.text_font)
  assert.equal!([FFI::Draw.new.to_s, FFI::Draw.new.inspect, FFI::Draw.new.serialize], ["", "", ""])
ensure
  $velk.instance_variable_set(:@fullscreen_requested, nil)
  $velk.instance_variable_set(:@last_fullscreen_request, nil)
end

def test_draw_calcstringbox_scales_from_one_measure args, assert
  w, h = $velk.ffi_misc.calcstringbox("abc", 40, "font.ttf")
  assert.true!(w > 0 && h > 0, "the host measures text")
  assert.equal!($velk.calcstringbox("abc"), [(w * 22 / 102.0 + 0.6).ceil, (h * 22 / 102.0).ceil])
  assert.equal!($velk.calcstringbox("abc", 40), [(w + 0.6).ceil, h.ceil])
  assert.equal!($velk.calcstringbox("abc", 40).map(&:class), [Integer, Integer])
end

# The framework scales its one measure by 22 + 2 x size, which must be the
# host's own pixel height for the size: the scaled height is then the host's
# height at that size, rounded up.
def test_draw_calcstringbox_scales_to_the_hosts_pixel_height args, assert
  [-5, 0, 1, 3, 10, 40, 100].each do |size|
    _, host_h = $velk.ffi_misc.calcstringbox("abc", size, "font.ttf")
    _, h = $velk.calcstringbox("abc", size)
    assert.true!(h - host_h > -0.001 && h - host_h < 1.001, "size #{size}: #{h} against the host's #{host_h}")
  end
end
