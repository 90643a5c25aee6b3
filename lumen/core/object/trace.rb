# Extends Object: trace!, which switches on the method trace.
# Simulation thread (and again on reload).

class Object
  # Traces the receiver, or the given instance (nil: the game's top level).
  def trace!(instance = nil)
    if instance.nil? && !equal?(Object)
      Velk::Trace.trace!(self)
    else
      Velk::Trace.trace!(instance)
    end
  end
end
