# AttrVelk: gives a game's own classes an `args` and the same shortcuts the
# game's tick has, through the class and instance macro attr_velk that
# Object gains (at the end).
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

# Extends Object: the attr_velk macro, at class level and from inside an
# instance.
class Object
  def self.attr_velk
    include AttrVelk
  end

  def self.velk_args
    raise "* ERROR: velk_args has been deprecated for the better named class macro: attr_velk.\n" \
          "** BACKTRACE:\n#{caller.join("\n")}\n"
  end

  def attr_velk
    return nil if is_a?(AttrVelk)
    self.class.include AttrVelk
  end
end
