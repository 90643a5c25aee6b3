# The controller configuration screen: when a joystick SDL has no mapping for
# is plugged in, it takes over the screen, asks for every button, stick and
# pad in turn, builds an SDL game-controller mapping from the answers, saves
# it and turns the joystick into a controller. Simulation thread.
module Velk
  class Controller
    class Config
      PARTS = [
        [919, 282, "A button", "a"],
        [960, 323, "B button", "b"],
        [878, 323, "X button", "x"],
        [919, 365, "Y button", "y"],
        [433, 246, "left stick left", "-leftx"],
        [497, 246, "left stick right", "+leftx"],
        [466, 283, "left stick up", "-lefty"],
        [466, 218, "left stick down", "+lefty"],
        [466, 246, "left stick button", "leftstick"],
        [741, 246, "right stick left", "-rightx"],
        [802, 246, "right stick right", "+rightx"],
        [773, 283, "right stick up", "-righty"],
        [773, 218, "right stick down", "+righty"],
        [772, 246, "right stick button", "rightstick"],
        [263, 465, "left shoulder button", "leftshoulder"],
        [263, 503, "left trigger", "lefttrigger"],
        [977, 465, "right shoulder button", "rightshoulder"],
        [977, 503, "right trigger", "righttrigger"],
        [318, 365, "D-pad up", "dpup"],
        [360, 322, "D-pad right", "dpright"],
        [318, 280, "D-pad down", "dpdown"],
        [275, 322, "D-pad left", "dpleft"],
        [570, 402, "select/back button", "back"],
        [619, 448, "guide/home button", "guide"],
        [669, 402, "start button", "start"]
      ].map { |x, y, label, name| { x: x, y: y, label: label, name: name }.freeze }.freeze

      # Parts whose binding may merge with the next part's into one axis.
      NEGATIVE_AXIS_PARTS = ["-leftx", "-lefty", "-rightx", "-righty"].freeze

      PROMPT = "We don't recognize this controller, so tell us about it!"
      KEYS_HELP = "[ESCAPE]: Ignore controller, [BACKSPACE]: Go back one button, [SPACE]: Skip this button"
      PLAY_AROUND_PROMPT = "Now play around with the controller, and make sure it feels right!"
      PLAY_AROUND_HELP = "[ESCAPE]: Reconfigure, [SPACE]: Save this configuration"
      PICTURE = "lumenforge-controller.png"

      # An axis counts as moved this far from where it started, and as back
      # within this much.
      AXIS_FAR = 16000
      AXIS_BACK = 10000

      def initialize(runtime)
        @runtime = runtime
        @raw_joysticks = {}
        @target = nil
        @animation_duration = 1.5.seconds
        @toggled_at = 0
        @fading = 0
        @current_part = 0
        @part_alpha = 0
        @part_alpha_increment = 10
        @joystick_state = {}
        @playing_around = false
        @used_bindings = {}
        @bindings = []
        @parts = PARTS
      end

      # ---- Raw joystick events ----

      def rawjoystick_connected(jid, joystickname, guid)
        return nil if jid < 0
        @raw_joysticks[jid] = { name: joystickname, guid: guid }
        nil
      end

      # A waiting joystick is forgotten and closed. The joystick on screen
      # leaves it the way ESCAPE does: the screen fades out and releases it.
      def rawjoystick_disconnected(jid)
        return nil if jid < 0
        if @raw_joysticks.key?(jid)
          @raw_joysticks.delete(jid)
          @runtime.ffi_misc.close_raw_joystick(jid)
        elsif @target && @target[0] == jid && @fading != -1
          @playing_around = false
          __start_fade__(-1)
        end
        nil
      end

      def rawjoystick_axis(jid, axis, value)
        return nil unless __listening_to__?(jid)
        axes = @joystick_state[:axes] ||= []
        state = axes[axis] ||= { moving: false, startingval: 0, currentval: 0, farthestval: 0 }
        state[:currentval] = value
        unless state[:moving]
          state[:moving] = true
          state[:startingval] = value
          state[:farthestval] = value
        end
        current = (value - state[:startingval]).abs
        farthest = (state[:farthestval] - state[:startingval]).abs
        if current > farthest
          state[:farthestval] = value
          farthest = current
        end
        # Gone far and come back: one movement binds one part.
        if farthest >= AXIS_FAR && current <= AXIS_BACK
          next_part if set_binding("#{state[:farthestval] < 0 ? "-" : "+"}a#{axis}")
        end
        nil
      end

      def rawjoystick_hat(jid, hat, value)
        return nil unless __listening_to__?(jid)
        (@joystick_state[:hats] ||= [])[hat] = value
        return nil if value == 0
        next_part if set_binding("h#{hat}.#{value}")
        nil
      end

      def rawjoystick_button(jid, button, pressed)
        return nil unless __listening_to__?(jid)
        (@joystick_state[:buttons] ||= [])[button] = pressed
        return nil unless pressed
        next_part if set_binding("b#{button}")
        nil
      end

      # ---- The screen ----

      # The game's tick waits while a joystick is on screen.
      def should_tick?
        @target ? true : false
      end

      def tick(args)
        return true if play_around(args)
        return false unless choose_target
        jid = @target[0]
        key_down = args.inputs.keyboard.key_down
        __start_fade__(-1) if @fading == 0 && key_down.escape
        if @fading == 0
          if key_down.backspace
            previous_part
          elsif key_down.space
            next_part
          end
        end
        fade = calc_fading
        if @fading == -1 && fade == 0
          @runtime.ffi_misc.close_raw_joystick(jid) if jid >= 0
          @target = nil
          return false
        end
        render_basics(args, @fading == -1 ? "" : PROMPT, fade)
        return true if fade < 255
        part = @parts[@current_part]
        width = @runtime.logical_width
        args.outputs.primitives << [width / 2, 575, "Please press the #{part[:label]}.", 0, 1, 0, 0, 0, 255].label
        render_part_highlight(args, part, @part_alpha)
        args.outputs.primitives << [width / 2, 90, KEYS_HELP, 0, 1, 0, 0, 0, 255].label
        __pulse__
        true
      end

      # Waiting joysticks are taken in the order they came; one that was
      # converted with an identical pad (no guid left) is passed over.
      def choose_target
        return true if @target
        until @raw_joysticks.empty?
          jid, details = @raw_joysticks.shift
          next if jid < 0 || details[:guid].nil?
          @target = [jid, details]
          break
        end
        return false unless @target
        __start_fade__(1)
        @current_part = 0
        @part_alpha = 0
        @part_alpha_increment = 10
        @joystick_state = {}
        @used_bindings = {}
        @playing_around = false
        @bindings = []
        true
      end

      def move_to_different_part(part)
        axes = @joystick_state[:axes]
        axes.each { |state| state[:farthestval] = state[:startingval] if state } if axes
        @current_part = part
      end

      def previous_part
        return nil unless @current_part > 0
        binding = @bindings[@current_part - 1]
        @bindings[@current_part - 1] = nil
        @used_bindings.delete(binding) if binding
        move_to_different_part(@current_part - 1)
      end

      def next_part
        if @current_part < @parts.length - 1
          move_to_different_part(@current_part + 1)
        else
          @playing_around = true
        end
      end

      # False when the input is already bound to some part.
      def set_binding(bindstr)
        return false if @used_bindings.key?(bindstr)
        @used_bindings[bindstr] = @current_part
        @bindings[@current_part] = bindstr
        true
      end

      # Fade in and out over @animation_duration; 255 while steady.
      def calc_fading
        return 255 if @fading == 0
        if @fading == 1
          percent = @toggled_at.global_ease(@animation_duration, :flip, :quint, :flip)
          if percent >= 1
            percent = 1
            @fading = 0
          end
        else
          percent = @toggled_at.global_ease(@animation_duration, :flip, :quint)
          if percent <= 0
            percent = 0
            @fading = 0
          end
        end
        (percent * 255).to_i
      end

      # The SDL mapping of the answers. The joystick's name loses its commas
      # and control characters (each mapping is one line of one file), and
      # the mapping ends with "," so SDL's own appended field cannot swallow
      # the last binding.
      def build_binding_string
        fields = []
        skip_next = false
        @parts.each_with_index do |part, index|
          if skip_next
            skip_next = false
            next
          end
          binding = @bindings[index]
          next unless binding
          name = part[:name]
          if NEGATIVE_AXIS_PARTS.include?(name)
            merged = __merged_axis__(binding, @bindings[index + 1])
            if merged
              name = name[1..-1]
              binding = merged
              skip_next = true
            end
          end
          fields << "#{name}:#{binding}"
        end
        details = @target ? @target[1] : {}
        "#{details[:guid]},#{__mapping_name__(details[:name])},platform:#{@runtime.platform},#{fields.join(",")}" +
          (fields.empty? ? "" : ",")
      end

      # The try-out page after the last part.
      def play_around(args)
        return false unless @playing_around
        key_down = args.inputs.keyboard.key_down
        if key_down.escape
          @current_part = 0
          @part_alpha = 0
          @part_alpha_increment = 10
          @used_bindings = {}
          @bindings = []
          @playing_around = false
        elsif key_down.space
          __save__
          return false
        end
        render_basics(args, PLAY_AROUND_PROMPT)
        args.outputs.primitives << [@runtime.logical_width / 2, 90, PLAY_AROUND_HELP, 0, 1, 0, 0, 0].label
        (@joystick_state[:axes] || []).each_with_index do |state, axis|
          next unless state && state[:currentval].abs >= AXIS_FAR
          render_part_highlight_from_bindstr(args, "#{state[:currentval] < 0 ? "-" : "+"}a#{axis}")
        end
        (@joystick_state[:hats] || []).each_with_index do |value, hat|
          render_part_highlight_from_bindstr(args, "h#{hat}.#{value}") if value && value != 0
        end
        (@joystick_state[:buttons] || []).each_with_index do |pressed, button|
          render_part_highlight_from_bindstr(args, "b#{button}") if pressed
        end
        true
      end

      # ---- Drawing ----

      def render_basics(args, msg, fade = 255)
        width = @runtime.logical_width
        height = @runtime.logical_height
        name = @target ? @target[1][:name] : ""
        primitives = args.outputs.primitives
        primitives << [0, 0, width, height, 255, 255, 255, fade].solid
        primitives << [0, 0, width, height, PICTURE, 0, fade, 255, 255, 255].sprite
        primitives << [width / 2, 700, name, 2, 1, 0, 0, 0, fade].label
        primitives << [width / 2, 650, msg, 0, 1, 0, 0, 0, 255].label unless msg.empty?
        nil
      end

      def render_part_highlight(args, part, alpha = 255)
        x = part[:x]
        y = part[:y]
        primitives = args.outputs.primitives
        primitives << [x, y, 41, 41, 255, 0, 0, alpha].border
        primitives << [x - 1, y - 1, 43, 43, 255, 0, 0, alpha].border
        primitives << [x - 2, y - 2, 45, 45, 255, 0, 0, alpha].border
        nil
      end

      def render_part_highlight_from_bindstr(args, bindstr, alpha = 255)
        index = @used_bindings[bindstr]
        render_part_highlight(args, @parts[index], alpha) if index
        nil
      end

      # ---- Helpers ----

      def __listening_to__?(jid)
        @target && jid == @target[0] && @fading == 0
      end

      def __start_fade__(direction)
        @toggled_at = Kernel.global_tick_count
        @fading = direction
      end

      def __pulse__
        @part_alpha += @part_alpha_increment
        if @part_alpha_increment > 0 && @part_alpha >= 255
          @part_alpha = 255
          @part_alpha_increment = -10
        elsif @part_alpha_increment < 0 && @part_alpha <= 0
          @part_alpha = 0
          @part_alpha_increment = 10
        end
      end

      # "-aN" then "+aN" is the axis; "+aN" then "-aN" the axis inverted.
      def __merged_axis__(binding, next_binding)
        return nil unless next_binding && binding.length > 2 && binding[1] == "a"
        axis = binding[2..-1]
        return "a#{axis}" if binding[0] == "-" && next_binding == "+a#{axis}"
        return "a#{axis}~" if binding[0] == "+" && next_binding == "-a#{axis}"
        nil
      end

      def __mapping_name__(name)
        clean = ""
        name.to_s.each_char do |c|
          if c == ","
            clean << " "
          elsif c.getbyte(0) >= 32 && c.getbyte(0) != 127
            clean << c
          end
        end
        clean
      end

      # Saves the mapping, turns the joystick (and every identical one still
      # waiting) into a controller and fades out.
      def __save__
        misc = @runtime.ffi_misc
        misc.add_controller_config(build_binding_string)
        misc.convert_rawjoystick_to_controller(@target[0])
        guid = @target[1][:guid]
        @target[0] = -1
        @raw_joysticks.each do |jid, details|
          next unless details[:guid] == guid
          misc.convert_rawjoystick_to_controller(jid)
          details[:guid] = nil
        end
        @playing_around = false
        __start_fade__(-1)
      end
    end
  end
end
