# AttrVelk: gives a game's own classes an `args` and the same shortcuts the
# game's tick has, through the class and instance macro attr_velk
# (lumen/core/object/attr_velk.rb).
# Simulation thread (and again on reload).
module AttrVelk
  attr_accessor :args

  def keyboard
    args.inputs.keyboard
  end

  def grid
    args.grid
  end

  def state
    args.state
  end

  def inputs
    args.inputs
  end

  def outputs
    args.outputs
  end

  def passes
    args.passes
  end

  def pixel_arrays
    args.pixel_arrays
  end

  def geometry
    args.geometry
  end

  def layout
    args.layout
  end

  def velk
    args.velk
  end
end
