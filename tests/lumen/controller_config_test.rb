# The controller configuration screen, driven the way the runtime drives it:
# raw joystick callbacks, one tick per engine step, keys from the keyboard.

class ConfigTestMisc
  attr_reader :calls

  def initialize
    @calls = []
  end

  [:close_raw_joystick, :add_controller_config, :convert_rawjoystick_to_controller].each do |name|
    define_method(name) { |value| @calls << [name, value]; nil }
  end
end

class ConfigTestRuntime
  attr_reader :ffi_misc, :platform, :logical_width, :logical_height

  def initialize
    @ffi_misc = ConfigTestMisc.new
    @platform = "Linux"
    @logical_width = 1280
    @logical_height = 720
  end
end

class ConfigTestOutputs
  attr_accessor :primitives

  def initialize
    @primitives = []
  end
end

class ConfigTestArgs
  attr_reader :inputs, :outputs

  def initialize
    @inputs = Velk::Inputs.new
    @outputs = ConfigTestOutputs.new
  end
end

GUID = "03000000341200000100000000000000"

# A screen on a runtime stand-in, and one engine step of it.
class ConfigScreenDriver
  attr_reader :screen, :runtime, :args, :shown

  def initialize
    @runtime = ConfigTestRuntime.new
    @screen = Velk::Controller::Config.new(@runtime)
    @args = ConfigTestArgs.new
  end

  # One tick, with the keys given pressed in it.
  def step(*keys)
    Kernel.global_tick_count += 1
    @args.outputs.primitives = []
    down = @args.inputs.keyboard.key_down
    down.set(keys) unless keys.empty?
    @shown = @screen.tick(@args)
    down.clear
    @shown
  end

  def steps(count)
    count.times { step }
  end

  def labels
    @args.outputs.primitives.select { |p| p.length == 9 && p[2].is_a?(String) }.map { |p| p[2] }
  end

  def calls
    @runtime.ffi_misc.calls
  end

  # Moves an axis from where it rests to value and back.
  def swing(jid, axis, value, rest = 0)
    @screen.rawjoystick_axis(jid, axis, rest)
    @screen.rawjoystick_axis(jid, axis, value)
    @screen.rawjoystick_axis(jid, axis, rest)
  end

  def press(jid, button)
    @screen.rawjoystick_button(jid, button, true)
    @screen.rawjoystick_button(jid, button, false)
  end
end

def with_global_tick
  saved = Kernel.global_tick_count
  Kernel.global_tick_count = 1000
  yield
ensure
  Kernel.global_tick_count = saved
end

def test_mapping_a_pad_part_by_part args, assert
  with_global_tick do
    d = ConfigScreenDriver.new
    assert.false!(d.step, "nothing waiting: the screen stays hidden")
    d.screen.rawjoystick_connected(-1, "ignored", GUID)
    d.screen.rawjoystick_connected(3, "My, Pad\r\n", GUID)
    assert.true!(d.step && d.screen.should_tick?)
    # Input during the fade-in is not taken.
    d.press(3, 0)
    d.steps(90)
    assert.true!(d.labels.include?("Please press the A button."), d.labels)
    assert.true!(d.labels.include?("We don't recognize this controller, so tell us about it!"))
    (0..3).each { |button| d.press(3, button) }
    d.swing(3, 0, -32768)
    d.swing(3, 0, 32767)
    d.swing(3, 1, -32768)
    d.swing(3, 1, 32767)
    d.press(3, 4)
    # The right stick's x axis turns the other way.
    d.swing(3, 2, 32767)
    d.swing(3, 2, -32768)
    d.swing(3, 3, -32768)
    d.swing(3, 3, 32767)
    d.press(3, 5)
    d.press(3, 6)
    d.swing(3, 4, 32767, -32768)
    d.press(3, 7)
    d.step(:space)  # no right trigger
    [1, 2, 4, 8].each do |value|
      d.screen.rawjoystick_hat(3, 0, value)
      d.screen.rawjoystick_hat(3, 0, 0)
    end
    d.press(3, 8)
    d.step(:space)  # no guide button
    assert.true!(d.labels.include?("Please press the start button."), d.labels)
    d.press(3, 9)
    d.step
    assert.true!(d.labels.include?("Now play around with the controller, and make sure it feels right!"), d.labels)
    expected = "#{GUID},My  Pad,platform:Linux,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,leftstick:b4,rightx:a2~," \
               "righty:a3,rightstick:b5,leftshoulder:b6,lefttrigger:+a4,rightshoulder:b7,dpup:h0.1,dpright:h0.2," \
               "dpdown:h0.4,dpleft:h0.8,back:b8,start:b9,"
    assert.equal!(d.screen.build_binding_string, expected)
    d.step(:space)
    assert.equal!(d.calls, [[:add_controller_config, expected], [:convert_rawjoystick_to_controller, 3]])
    d.steps(89)
    assert.false!(d.screen.should_tick?, "the game ticks again after the fade-out")
    assert.equal!(d.calls.length, 2, "a converted joystick is not closed")
  end
end

def test_bound_inputs_and_going_back args, assert
  with_global_tick do
    d = ConfigScreenDriver.new
    d.screen.rawjoystick_connected(1, "Stick", GUID)
    d.steps(92)
    d.press(1, 0)
    d.press(1, 0)
    d.step
    assert.true!(d.labels.include?("Please press the B button."), "a bound button does not answer again")
    d.step(:backspace)
    d.step
    assert.true!(d.labels.include?("Please press the A button."), d.labels)
    d.press(1, 0)
    assert.equal!(d.screen.build_binding_string, "#{GUID},Stick,platform:Linux,a:b0,")
    # Half a stick on an axis, half on a button: each half keeps its sign
    # (a whole axis for half a stick would read half pressed at rest).
    [1, 2, 3].each { |button| d.press(1, button) }
    d.swing(1, 0, -32768)
    d.press(1, 7)
    assert.equal!(d.screen.build_binding_string,
                  "#{GUID},Stick,platform:Linux,a:b0,b:b1,x:b2,y:b3,-leftx:-a0,+leftx:b7,")
  end
end

def test_escape_fades_out_and_releases_the_joystick args, assert
  with_global_tick do
    d = ConfigScreenDriver.new
    d.screen.rawjoystick_connected(4, "Stick", GUID)
    d.steps(92)
    d.step(:escape)
    # The first tick whose truncated alpha is 0 closes it.
    ticks = 1
    ticks += 1 while d.step && ticks < 200
    assert.equal!(ticks, 55)
    assert.equal!(d.calls, [[:close_raw_joystick, 4]])
    assert.false!(d.screen.should_tick?)
  end
end

def test_identical_pads_are_saved_together args, assert
  with_global_tick do
    d = ConfigScreenDriver.new
    d.screen.rawjoystick_connected(5, "Pad", GUID)
    d.screen.rawjoystick_connected(6, "Pad", GUID)
    d.screen.rawjoystick_connected(7, "Other", "0300000099")
    d.screen.rawjoystick_connected(8, "Gone", "0300000098")
    d.screen.rawjoystick_disconnected(8)
    d.steps(92)
    25.times { d.step(:space) }
    d.step(:space)
    assert.equal!(d.calls.map(&:first), [:close_raw_joystick, :add_controller_config,
                                         :convert_rawjoystick_to_controller, :convert_rawjoystick_to_controller])
    assert.equal!(d.calls.map(&:last)[2..3], [5, 6])
    d.steps(120)
    d.step
    assert.equal!(d.screen.instance_variable_get(:@target)[1][:name], "Other", "the copy is never asked for")
  end
end

def test_the_runtime_waits_for_the_screen args, assert
  config = $velk.controller_config
  assert.true!(config.is_a?(Velk::Controller::Config))
  assert.false!(config.should_tick?)
  assert.false!($velk.skip_tick_usr_engine? && config.should_tick?)
end

# A controller's name goes into its mapping line without commas and control
# characters; characters beyond ASCII and a stray byte stay as they are.
def test_mapping_names_keep_text_beyond_ascii args, assert
  screen = ConfigScreenDriver.new.screen
  assert.equal!(screen.__mapping_name__("Mañette, Pro\r\n\xFF™"), "Mañette  Pro\xFF™")
end
