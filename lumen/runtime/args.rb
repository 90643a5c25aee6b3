# Velk::Args: the one object handed to the game's `tick args`, gathering
# outputs, inputs, state, grid, audio, passes, layout and the utility modules.
# Made once by the runtime's constructor (main thread at start-up), used on
# the simulation thread. Members whose framework files are not in the image
# yet stay nil; nothing stands in for them.
module Velk
  class Args
    include Velk::ArgsDeprecated
    include Velk::Serialize if Velk.const_defined?(:Serialize, false)

    attr_accessor :inputs, :outputs, :audio, :grid, :recording, :geometry, :fn, :state, :runtime, :passes,
                  :wizards, :layout, :easing, :string

    alias_method :velk, :runtime

    def initialize runtime, recording
      @inputs = __new_member__ :Inputs
      @outputs = __new_member__ :Outputs, args: self
      @audio = {}
      @passes = []
      @state = __new_member__ :OpenEntity
      @state.tick_count = -1 if @state
      @runtime = runtime
      @recording = recording
      @grid = __new_member__ :Grid, runtime
      @render_targets = {}
      @pixel_arrays = {}
      @geometry = __member_module__ :Geometry
      @fn = __member_module__ :Fn
      @wizards = __new_member__ :Wizards
      @layout = Velk::Layout.new(@grid.w, @grid.h) if @grid && Velk.const_defined?(:Layout, false)
      @easing = __member_module__ :Easing
      @string = String
    end

    def tick_count
      state.tick_count
    end

    def tick_count= value
      state.tick_count = value
      value
    end

    def serialize
      {
        state: state && state.as_hash,
        inputs: inputs.serialize,
        passes: passes.serialize,
        outputs: outputs.serialize,
        grid: grid.serialize
      }
    end

    def destructure
      [grid, inputs, state, outputs, runtime, passes]
    end

    [:solids, :static_solids, :sprites, :static_sprites, :labels, :static_labels, :lines, :static_lines,
     :borders, :static_borders, :primitives, :static_primitives].each do |name|
      define_method(name) { outputs.send(name) }
    end

    [:keyboard, :mouse, :controller_one, :controller_two].each do |name|
      define_method(name) { inputs.send(name) }
    end

    def click
      click = inputs.mouse.click
      click ? click.point : nil
    end

    def click_at
      click = inputs.mouse.click
      click ? click.created_at : nil
    end

    # The framework class of that name under Velk, made with the arguments;
    # nil while its file is not in the image.
    def __new_member__ name, *args, **kw
      return nil unless Velk.const_defined?(name, false)
      Velk.const_get(name).new(*args, **kw)
    end

    def __member_module__ name
      Velk.const_defined?(name, false) ? Velk.const_get(name) : nil
    end
  end
end
