# Extends Object: global_variables without the development tools' own.
# Installed once per process, so the interpreter's method is never reached
# through an earlier copy. Simulation thread.
unless $object_global_variables_method_defined
  class Object
    def global_variables
      list = super
      list.reject! { |name| name == :$__g__ || name == :$object_global_variables_method_defined }
      list
    end
  end
end
$object_global_variables_method_defined = true
