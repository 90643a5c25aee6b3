# Extends Object: the attr_velk macro, at class level and from inside an
# instance. Simulation thread (and again on reload).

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
