# Extends Class: the text of a class wherever one is interpolated (its
# superclass chain and included modules, nested), and its serialized form,
# its name. Simulation thread (and again on reload).
class Class
  alias_method :__interpreter_to_s__, :to_s unless method_defined?(:__interpreter_to_s__)

  def to_s
    own = __interpreter_to_s__
    return "(class #{own})" if [Integer, Symbol, Object, Kernel, Class, Numeric].include?(self)
    modules = included_modules - [Kernel, Object]
    included = modules.empty? ? "" : " (included_modules #{modules.inspect}) "
    parent = superclass
    text = if parent.nil? || parent == Object || parent == Kernel
             "(class #{own}#{included})"
           else
             "(class #{own} (superclass #{parent.to_s})#{included}) "
           end
    text.respond_to?(:indent_lines) ? text.indent_lines(2) : text
  rescue StandardError
    __interpreter_to_s__
  end

  def serialize
    name.to_s
  end
end
