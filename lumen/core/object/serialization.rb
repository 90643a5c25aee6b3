# Extends Object: serialize and inspect, which offer the help on giving a
# class its own serialize. Simulation thread (and again on reload).

class Object
  alias_method :__interpreter_inspect__, :inspect unless method_defined?(:__interpreter_inspect__)

  def serialize
    klass = self.class
    unless klass.name.to_s.include?("Velk::")
      Velk::Serialize.__help_once__(klass, klass.name.to_s.to_sym)
    end
    nil
  end

  def inspect
    klass = self.class
    Velk::Serialize.__help_once__(klass) unless klass.name.to_s.include?("Velk::")
    __interpreter_inspect__
  end
end
