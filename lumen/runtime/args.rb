# Velk::Args: the one object handed to the game's `tick args`, gathering
# outputs, inputs, state, grid, audio, passes, layout and the utility modules,
# and the render targets and pixel arrays it hands out for one tick.
# Made once by the runtime's constructor (main thread at start-up), used on
# the simulation thread.
module Velk
  class Args
    include Velk::ArgsDeprecated
    include Velk::Serialize

    attr_accessor :inputs, :outputs, :audio, :grid, :recording, :geometry, :fn, :state, :runtime, :passes,
                  :wizards, :layout, :easing, :string

    alias_method :velk, :runtime

    def initialize runtime, recording
      @inputs = Velk::Inputs.new
      @outputs = Velk::Outputs.new args: self
      @audio = {}
      @passes = []
      @state = Velk::OpenEntity.new
      @state.tick_count = -1
      @runtime = runtime
      @recording = recording
      @grid = Velk::Grid.new runtime
      @render_targets = {}
      @pixel_arrays = {}
      @geometry = Velk::Geometry
      @fn = Velk::Fn
      @wizards = Velk::Wizards.new
      @layout = Velk::Layout.new(@grid.w, @grid.h)
      @easing = Velk::Easing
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

    (Primitive::KINDS.flat_map { |_, collection, static_collection| [collection, static_collection] } +
     [:primitives, :static_primitives]).each do |name|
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

    # The render targets and pixel arrays that args hands out live for one
    # tick: the runtime empties both tables before every game tick.
    attr_reader :render_targets, :pixel_arrays

    def render_target(name)
      name = name.to_s
      target = @render_targets[name]
      return target if target
      target = Velk::Outputs.new(args: self, target: name, background_color_override: [255, 255, 255, 0])
      @render_targets[name] = target
      @passes << target
      target
    end

    # An empty table is kept: the idle tick makes no new objects.
    def render_targets_clear
      @render_targets = {} unless @render_targets.is_a?(Hash) && @render_targets.empty?
    end

    def clear_render_targets
      render_targets_clear
    end

    def pixel_array(name)
      name = name.to_s
      @pixel_arrays[name] ||= Velk::PixelArray.new
    end

    def pixel_arrays_clear
      @pixel_arrays = {} unless @pixel_arrays.is_a?(Hash) && @pixel_arrays.empty?
    end

    def clear_pixel_arrays
      pixel_arrays_clear
    end

    # The names the console offers after "args.".
    def autocomplete_methods
      [:inputs, :outputs, :velk, :state, :geometry, :audio, :grid, :layout, :fn]
    end
  end
end
